#include "platform/files/AtomicWrite.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {
namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

constexpr std::string_view kTempPrefix = ".orbel-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandom = 6;
// An empty unlocked temporary file may belong to a writer that has just made
// it and not yet locked it.
constexpr std::time_t kEmptyGraceSeconds = 10;

bool isTemporaryName(std::string_view name) {
    return name.size() == kTempPrefix.size() + kTempRandom + kTempSuffix.size() && name.starts_with(kTempPrefix) &&
           name.ends_with(kTempSuffix);
}

bool isStale(int dirFd, const char* name) {
    int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && st.st_size == 0)
        stale = std::time(nullptr) - st.st_mtime > kEmptyGraceSeconds;
    // Still the same file under that name.
    struct stat now {};
    stale = stale && ::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
            now.st_dev == st.st_dev;
    ::close(fd);
    return stale;
}

// Once per folder and run: later temporaries there are this run's own.
void removeStaleOnce(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        std::lock_guard lock(mutex);
        if (!done.insert(folder.lexically_normal().string()).second)
            return;
    }
    RemoveStaleTemporaries(folder);
}

}  // namespace

int OpenTemporaryBeside(const fs::path& target, std::string& path, std::error_code& error) {
    error.clear();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    removeStaleOnce(folder);
    std::string leaf(kTempPrefix);
    leaf.append(kTempRandom, 'X');
    leaf += kTempSuffix;
    path = (folder / leaf).string();
    int fd = ::mkostemps(path.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        error = lastError();
        path.clear();
        return -1;
    }
    // Held until the file is renamed or removed; dies with the process.
    ::flock(fd, LOCK_EX);
    return fd;
}

int RemoveStaleTemporaries(const fs::path& folder) {
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(::dup(dirFd));
    int removed = 0;
    if (dir != nullptr) {
        while (struct dirent* e = ::readdir(dir)) {
            if (isTemporaryName(e->d_name) && isStale(dirFd, e->d_name) && ::unlinkat(dirFd, e->d_name, 0) == 0)
                ++removed;
        }
        ::closedir(dir);
    }
    ::close(dirFd);
    return removed;
}

bool WriteFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes, std::error_code& error) {
    error.clear();
    if (target.filename().empty()) {
        error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmp;
    int fd = OpenTemporaryBeside(target, tmp, error);
    if (fd < 0)
        return false;
    // Keep the mode of the file being replaced; a new file is private to the user.
    mode_t mode = 0600;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        error = lastError();
    // Renamed while still locked, so no clean-up takes it for a dead write.
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = lastError();
    }
    if (!ok)
        ::unlink(tmp.c_str());
    // After fsync the bytes are on disk; a late close error changes nothing.
    ::close(fd);
    if (!ok)
        return false;
    // The rename itself reaches the disk with the folder.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool WriteFileAtomically(const fs::path& target, std::string_view text, std::error_code& error) {
    return WriteFileAtomically(
        target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

bool WriteFileAtomically(const fs::path& target, std::string_view text) {
    std::error_code ignored;
    return WriteFileAtomically(target, text, ignored);
}

}  // namespace platform::files
