#pragma once
// Where the application keeps its files on the desktop.
//
// ORBELDJ_HOME, when set, puts every writable folder under that one folder
// (tests point it at a fresh temporary folder); otherwise the XDG base and
// user folders are used. Nothing here creates anything.

#include <filesystem>
#include <vector>

namespace platform::files {

struct Folders {
    std::filesystem::path privateDir;  // settings, databases, caches
    std::filesystem::path documents;   // visible to the user
    std::filesystem::path systemTemp;  // library copies; created with mode 0700
    std::filesystem::path resources;   // read-only
    std::filesystem::path config;      // holds the user defaults file
    std::filesystem::path music;       // the music library

    std::filesystem::path defaultsFile() const { return config / "defaults.plist"; }

    // The folders clean-ups may touch; resources and music are never among them.
    std::vector<std::filesystem::path> writableRoots() const;
};

// Computed afresh from the environment on every call.
Folders DesktopFolders();

}  // namespace platform::files
