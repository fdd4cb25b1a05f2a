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

// Opens the folders of the components one at a time from dirFd, never
// following a link. Closes dirFd; -1 when any is not a real folder.
int openFolders(int dirFd, const fs::path& components) {
    int fd = dirFd;
    for (const fs::path& part : components) {
        if (fd < 0)
            break;
        if (part.empty())
            continue;
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

// Where a path lies, resolved once: the real root holding it and its
// components below that root (empty for the root itself).
struct Placement {
    fs::path root;
    fs::path below;
};

bool place(const fs::path& path, std::span<const fs::path> roots, bool rootAllowed, Placement& out) {
    const fs::path resolved = ResolveLeaf(path);
    if (resolved.empty())
        return false;
    for (const fs::path& root : roots) {
        std::error_code ec;
        fs::path r = fs::weakly_canonical(root, ec);
        if (ec || r.empty() || r == "/")
            continue;
        if (hasPrefix(resolved, r, rootAllowed)) {
            out.root = r;
            out.below = resolved.lexically_relative(r);
            if (out.below == ".")
                out.below.clear();
            return true;
        }
    }
    return false;
}

// The folder holding the placed path's leaf, reached from "/" through the
// root's real folders and then below it by descriptor alone, so a folder
// swapped for a link at any point is never followed.
int openPlacedParent(const Placement& at) {
    int fd = openFolders(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), at.root.relative_path());
    return at.below.empty() ? fd : openFolders(fd, at.below.parent_path());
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
    Placement at;
    return place(path, roots, rootAllowed, at);
}

bool RemoveInside(const fs::path& path, std::span<const fs::path> roots) {
    Placement at;
    if (!place(path, roots, false, at))
        return false;
    int parent = openPlacedParent(at);
    if (parent < 0)
        return false;
    const std::string leaf = at.below.filename().string();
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
    Placement at;
    if (!place(folder, roots, true, at))
        return false;
    int fd = openPlacedParent(at);
    if (fd >= 0 && !at.below.empty())
        fd = openFolders(fd, at.below.filename());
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
