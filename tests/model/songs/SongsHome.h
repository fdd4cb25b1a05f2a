#pragma once
// A fresh application home with its folders, and small file helpers for the
// song database tests.

#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/files/TestHome.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace orbel::test {

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file and link below the folder, with its contents or target.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            files[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[name] = readBytes(it->path());
        else
            files[name + "/"] = "";
    }
    return files;
}

// The names added, removed or changed from one snapshot to the next; empty when none.
inline std::string changes(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
    std::string out;
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        if (it == after.end())
            out += "removed " + name + "; ";
        else if (it->second != bytes)
            out += "changed " + name + "; ";
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            out += "added " + name + "; ";
    return out;
}

struct SongsHome {
    TestHome home;
    SongsHome() { SomeFileManagerUtils::setupApplicationFolders(); }
    std::filesystem::path privateDir() const { return SomeFileManagerUtils::appPrivatePath(); }
    std::filesystem::path songs() const { return privateDir() / "songsData"; }
    std::filesystem::path documents() const { return SomeFileManagerUtils::appDocumentsPath(); }
};

}  // namespace orbel::test
