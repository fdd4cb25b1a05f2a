#include "platform/files/SafeRemove.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {
namespace {

std::string stripTrailingSeparators(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool hasPrefix(const fs::path& p, const fs::path& root, bool rootAllowed) {
    auto pi = p.begin();
    for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
        if (ri->empty())  // a trailing separator on the root
            continue;
        if (pi == p.end() || *pi != *ri)
            return false;
    }
    return pi != p.end() ? true : rootAllowed;
}

// Empties the folder open at fd, not following any link. Closes fd.
bool emptyFolderAt(int fd) {
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (struct dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            ok = false;
            continue;
        }
        int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0 || !emptyFolderAt(sub) || ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
            ok = false;
    }
    ::closedir(dir);
    return ok;
}

// Opens the resolved parent folder one component at a time, so a folder
// swapped for a link after the check is not followed.
int openParent(const fs::path& resolved) {
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const fs::path& part : resolved.parent_path().relative_path()) {
        if (fd < 0 || part.empty())
            break;
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

}  // namespace

fs::path ResolveLeaf(const fs::path& path) {
    const std::string s = stripTrailingSeparators(path.string());
    fs::path p(s);
    if (!p.is_absolute() || s == "/")
        return {};
    const fs::path leaf = p.filename();
    if (leaf.empty() || leaf == "." || leaf == "..")
        return {};
    std::error_code ec;
    fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
    if (ec)
        return {};
    return parent / leaf;
}

bool IsInsideRoots(const fs::path& path, std::span<const fs::path> roots, bool rootAllowed) {
    const fs::path resolved = ResolveLeaf(path);
    if (resolved.empty())
        return false;
    for (const fs::path& root : roots) {
        std::error_code ec;
        fs::path r = fs::weakly_canonical(root, ec);
        if (ec || r.empty() || r == "/")
            continue;
        if (hasPrefix(resolved, r, rootAllowed))
            return true;
    }
    return false;
}

bool RemoveInside(const fs::path& path, std::span<const fs::path> roots) {
    if (!IsInsideRoots(path, roots))
        return false;
    const fs::path resolved = ResolveLeaf(path);
    int parent = openParent(resolved);
    if (parent < 0)
        return false;
    const std::string leaf = resolved.filename().string();
    bool ok = ::unlinkat(parent, leaf.c_str(), 0) == 0;
    if (!ok && (errno == EISDIR || errno == EPERM)) {
        int fd = ::openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ok = fd >= 0 && emptyFolderAt(fd);
        ok = ::unlinkat(parent, leaf.c_str(), AT_REMOVEDIR) == 0 && ok;
    }
    ::close(parent);
    return ok;
}

bool RemoveAllInside(const fs::path& folder, std::span<const fs::path> roots) {
    if (!IsInsideRoots(folder, roots, true))
        return false;
    const fs::path resolved = ResolveLeaf(folder);
    int parent = openParent(resolved);
    if (parent < 0)
        return false;
    int fd = ::openat(parent, resolved.filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(parent);
    if (fd < 0)
        return false;
    return emptyFolderAt(fd);
}

bool CreateFolder(const fs::path& folder, unsigned mode) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    struct stat st {};
    if (::lstat(stripTrailingSeparators(folder.string()).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & 07777) != mode)
        return ::chmod(folder.c_str(), static_cast<mode_t>(mode)) == 0;
    return true;
}

}  // namespace platform::files
