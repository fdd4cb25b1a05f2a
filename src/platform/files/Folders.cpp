/*
 * Works out folder paths from environment variables, the user-dirs.dirs file and the location of
 * the running executable. DesktopFolders asks for one folder after another, and the helpers return
 * the first source that gives a usable path, ending in a default. Failures are not reported: an
 * unset variable or unreadable file just moves the search on to the next source.
 */
#include "platform/files/Folders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {
namespace {

// XDG only honours absolute paths; anything else falls back to the default.
fs::path absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    // An empty value fails the second test, since its first character is the terminator.
    if (v == nullptr || v[0] != '/')
        return {};
    return fs::path(v);
}

fs::path homeDir() {
    if (fs::path h = absoluteEnv("HOME"); !h.empty())
        return h;
    return fs::path("/");
}

fs::path baseDir(const char* name, const char* fallbackUnderHome) {
    if (fs::path p = absoluteEnv(name); !p.empty())
        return p;
    return homeDir() / fallbackUnderHome;
}

// user-dirs.dirs holds lines such as XDG_DOCUMENTS_DIR="$HOME/Dokumente".
fs::path userDir(const char* name, const char* fallbackUnderHome, const fs::path& configHome) {
    if (fs::path p = absoluteEnv(name); !p.empty())
        return p;
    std::ifstream in(configHome / "user-dirs.dirs");
    std::string line;
    const std::string key = std::string(name) + "=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string_view v(line);
        v.remove_prefix(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        // "$HOME/Dokumente" leaves "Dokumente" in rest; the slashes must go, because joining an
        // absolute path with operator/ would discard the home folder.
        if (v.rfind("$HOME", 0) == 0) {
            std::string rest(v.substr(5));
            while (!rest.empty() && rest.front() == '/')
                rest.erase(0, 1);
            // "$HOME/" alone means the home folder, which we never take whole.
            if (rest.empty())
                break;
            return homeDir() / rest;
        }
        if (!v.empty() && v.front() == '/')
            return fs::path(v);
        // The first matching line decides: a relative or empty value ends the search and gives the
        // default.
        break;
    }
    return homeDir() / fallbackUnderHome;
}

fs::path resourcesDir() {
    if (fs::path p = absoluteEnv("ORBELDJ_RESOURCES"); !p.empty())
        return p;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // An executable at /usr/bin/x gives /usr/share/orbeldj/resources.
        fs::path installed = exe.parent_path().parent_path() / "share" / "orbeldj" / "resources";
        if (fs::is_directory(installed, ec))
            return installed;
    }
    return fs::path(ORBEL_SOURCE_RESOURCES);
}

}  // namespace

std::vector<fs::path> Folders::writableRoots() const { return {privateDir, documents, systemTemp, config}; }

Folders DesktopFolders() {
    Folders f;
    f.resources = resourcesDir();
    // A relative ORBELDJ_HOME counts as unset, and resources does not depend on it.
    if (fs::path home = absoluteEnv("ORBELDJ_HOME"); !home.empty()) {
        f.privateDir = home / "data";
        f.documents = home / "Documents";
        f.systemTemp = home / "cache" / "tmp";
        f.config = home / "config";
        f.music = home / "Music";
        return f;
    }
    const fs::path configHome = baseDir("XDG_CONFIG_HOME", ".config");
    f.privateDir = baseDir("XDG_DATA_HOME", ".local/share") / "orbeldj";
    // The subfolder keeps writableRoots from covering the user's whole documents folder; music is
    // not among those roots and is taken as it is.
    f.documents = userDir("XDG_DOCUMENTS_DIR", "Documents", configHome) / "OrbelDJ";
    f.systemTemp = baseDir("XDG_CACHE_HOME", ".cache") / "orbeldj" / "tmp";
    f.config = configHome / "orbeldj";
    f.music = userDir("XDG_MUSIC_DIR", "Music", configHome);
    return f;
}

}  // namespace platform::files
