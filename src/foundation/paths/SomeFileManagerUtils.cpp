/*
 * Builds the paths of the application's folders, prepares those folders at start-up, and moves,
 * copies, dates and removes files in them. Removals go through two helpers that pass the writable
 * roots along as the limit. The functions that take apart or rebuild a path work on its text alone
 * and never touch the disk.
 */
#include "foundation/paths/SomeFileManagerUtils.h"

#include "platform/files/Folders.h"
#include "platform/files/SafeRemove.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::files::DesktopFolders;

namespace SomeFileManagerUtils {
namespace {

std::string join(const std::string& folder, std::string_view name) {
    std::string out = folder;
    out += '/';
    out += name;
    return out;
}

// A path ending in "/" gives an empty name, as nothing follows the last slash.
std::string lastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Single removals in this namespace pass through here, so the list of roots is applied in one
// place. A new removal should do the same.
bool removeConfined(const std::string& path) {
    return platform::files::RemoveInside(fs::path(path), DesktopFolders().writableRoots());
}

bool emptyConfined(const std::string& folder) {
    return platform::files::RemoveAllInside(fs::path(folder), DesktopFolders().writableRoots());
}

// The size check keeps "/" itself from becoming empty.
std::string stripTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

}  // namespace

std::string appPrivatePath() { return DesktopFolders().privateDir.string(); }
std::string appDocumentsPath() { return DesktopFolders().documents.string(); }
std::string appResourcesPath() { return DesktopFolders().resources.string(); }
std::string appUserTemporaryPath() { return join(appPrivatePath(), "temporary"); }
std::string appTemporaryPath() { return DesktopFolders().systemTemp.string(); }

std::string pathInAppPrivate(std::string_view name) { return join(appPrivatePath(), name); }
std::string pathInAppDocuments(std::string_view name) { return join(appDocumentsPath(), name); }
std::string pathInAppResources(std::string_view name) { return join(appResourcesPath(), name); }
std::string pathInAppUserTemporary(std::string_view name) { return join(appUserTemporaryPath(), name); }

void setupPrivateDirectory() { createDirectoryAtPath(appPrivatePath()); }

void createAndClenaupUserTemporary() {
    createDirectoryAtPath(appUserTemporaryPath());
    removeAllFilesInFolder(pathMakeWithFolderSeparator(appUserTemporaryPath()));
}

// The folder is emptied only when CreateFolder reports success.
void createAndCleanupSystemTemporary() {
    const std::string folder = appTemporaryPath();
    if (platform::files::CreateFolder(folder, 0700))
        emptyConfined(folder);
}

// Runs at start-up: the two temporary folders lose their contents, while the data subfolders and
// Documents are only created if absent.
void setupApplicationFolders() {
    setupPrivateDirectory();
    createAndClenaupUserTemporary();
    for (const char* sub : {"songsData", "sampleBanks", "performance", "webroot"})
        createDirectoryAtPath(pathInAppPrivate(sub));
    createDirectoryAtPath(appDocumentsPath());
    createAndCleanupSystemTemporary();
}

void createDirectoryAtPath(std::string_view path) {
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
}

void removePath(std::string_view path) {
    if (!path.empty())
        removeConfined(std::string(path));
}

void removeAllFilesInFolder(std::string_view folder) {
    if (!folder.empty())
        emptyConfined(std::string(folder));
}

bool moveFileInFolder(std::string_view source, std::string_view folder) {
    // One trailing "/" is dropped before joining, so "folder" and "folder/" lead to the same
    // destination.
    const std::string destination = join(pathWithoutFolderSeparator(folder), lastComponent(source));
    const std::string from(source);
    // Also fails, without replacing, when the destination exists.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EXDEV means that source and destination are on different file systems, where a rename cannot
    // work. Only then is the file copied and the source deleted; another error, such as a taken
    // name, ends the move.
    if (errno != EXDEV)
        return false;
    std::error_code ec;
    // With copy_options::none an existing destination is an error, which keeps the no-replace rule
    // on this route as well.
    if (!fs::copy_file(fs::path(from), fs::path(destination), fs::copy_options::none, ec) || ec)
        return false;
    // The source goes last, after the copy has succeeded, so a failed copy never costs the
    // original.
    return fs::remove(fs::path(from), ec);
}

bool copyFileInFolder(std::string_view source, std::string_view folder) {
    const std::string destination = join(pathWithoutFolderSeparator(folder), lastComponent(source));
    std::error_code ec;
    return fs::copy_file(fs::path(source), fs::path(destination), fs::copy_options::none, ec) && !ec;
}

std::optional<fs::file_time_type> filePathModificationDate(std::string_view path) {
    std::error_code ec;
    auto t = fs::last_write_time(fs::path(path), ec);
    if (ec)
        return std::nullopt;
    return t;
}

bool setFilePathModificationDate(std::string_view path, fs::file_time_type date) {
    std::error_code ec;
    fs::last_write_time(fs::path(path), date, ec);
    return !ec;
}

void copyFileModificationDateFromTo(std::string_view source, std::string_view destination) {
    // A source without a readable date leaves the destination's date alone.
    if (auto t = filePathModificationDate(source))
        setFilePathModificationDate(destination, *t);
}

bool fileExistsAtPathAndHaveSameModificationDateOf(std::string_view path, std::string_view other) {
    auto a = filePathModificationDate(path);
    auto b = filePathModificationDate(other);
    // Both dates must be readable: two missing files do not count as having the same date.
    return a && b && *a == *b;
}

int getAvailableMegabytesOnMainVolume() {
    struct statvfs st {};
    std::string folder = appDocumentsPath();
    std::error_code ec;
    // Documents may not exist yet: ask the nearest folder that does.
    fs::path p(folder);
    // Climbs one parent at a time and stops at the root, which is its own parent.
    while (!p.empty() && !fs::exists(p, ec) && p != p.parent_path())
        p = p.parent_path();
    if (::statvfs(p.c_str(), &st) != 0)
        return 0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. With 262144 blocks
    // of 4096 bytes the result is 1024 megabytes.
    const unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
    return static_cast<int>(static_cast<double>(bytes) * (1.0 / 1048576.0));
}

// Judges by the text alone: an existing folder written without the final "/" is not a folder here.
bool pathIsFolder(std::string_view path) { return !path.empty() && path.back() == '/'; }

std::string pathMakeWithFolderSeparator(std::string_view path) {
    return pathIsFolder(path) ? std::string(path) : std::string(path) + "/";
}

// Takes off one slash at most, so "a//" becomes "a/".
std::string pathWithoutFolderSeparator(std::string_view path) {
    return std::string(pathIsFolder(path) ? path.substr(0, path.size() - 1) : path);
}

std::string pathFileName(std::string_view path) { return lastComponent(path); }

std::string pathFileExtension(std::string_view path) {
    const std::string leaf = lastComponent(stripTrailingSlashes(path));
    const auto dot = leaf.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" has none, while "a.tar.gz"
    // gives "gz" and "folder.d/" gives "d".
    if (dot == std::string::npos || dot == 0)
        return {};
    return leaf.substr(dot + 1);
}

std::string pathReplaceName(std::string_view path, std::string_view name) {
    // Keeps everything up to and including the last slash: "a/b.mp3" with "c.mp3" gives "a/c.mp3".
    std::string out(path.substr(0, path.size() - pathFileName(path).size()));
    out += name;
    return out;
}

std::string pathReplaceExtension(std::string_view path, std::string_view extension) {
    std::string out = stripTrailingSlashes(path);
    const std::string ext = pathFileExtension(out);
    // The extra 1 is the dot: "song.mp3" is cut to "song" before ".m4a" is added. A path without
    // an extension just gains one.
    if (!ext.empty())
        out.resize(out.size() - ext.size() - 1);
    out += '.';
    out += extension;
    return out;
}

bool pathExists(std::string_view path) {
    std::error_code ec;
    // An error while asking, such as a folder that may not be searched, also reads as false.
    return !path.empty() && fs::exists(fs::path(path), ec);
}

bool pathRemove(std::string_view path) { return !path.empty() && removeConfined(std::string(path)); }

bool pathRemoveFolder(std::string_view path) {
    if (!pathIsFolder(path))
        return false;
    removeAllFilesInFolder(path);
    // The result tells only whether the folder itself was removed; the outcome of emptying it is
    // dropped.
    return removeConfined(std::string(path));
}

}  // namespace SomeFileManagerUtils
