#include "platform/files/Rename.h"

#include "platform/files/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {
namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// File systems without RENAME_NOREPLACE: a hard link claims the name just as
// atomically, for files (not folders).
bool linkThenUnlink(const fs::path& from, const fs::path& to, std::error_code& error) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = lastError();
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        error = lastError();
        ::unlink(to.c_str());
        return false;
    }
    error.clear();
    return true;
}

bool copyBytes(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t r = ::read(in, buffer, sizeof buffer);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            return true;
        for (ssize_t done = 0; done < r;) {
            ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(r - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

// The copy under a hidden temporary name, then the claim of the destination:
// without replace only when it is free, with replace over what is there.
bool copyThenClaim(const fs::path& from, const fs::path& to, bool replace, std::error_code& error) {
    error.clear();
    if (to.filename().empty()) {
        error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = lastError();
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISREG(st.st_mode) ? lastError() : std::make_error_code(std::errc::invalid_argument);
        ::close(in);
        return false;
    }
    std::string tmp;
    int out = OpenTemporaryBeside(to, tmp, error);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copyBytes(in, out) && ::fchmod(out, st.st_mode & 0777) == 0 && ::fsync(out) == 0;
    if (!ok)
        error = lastError();
    ::close(in);
    // Renamed while still open, so the lock keeps clean-ups off it.
    if (ok && replace) {
        ok = ::rename(tmp.c_str(), to.c_str()) == 0;
        if (!ok)
            error = lastError();
    } else if (ok) {
        ok = RenameNoReplace(tmp, to, error);
    }
    if (!ok)
        ::unlink(tmp.c_str());
    if (::close(out) != 0 && ok)
        error = lastError();  // after fsync and the rename the copy stands
    return ok;
}

}  // namespace

bool RenameNoReplace(const fs::path& from, const fs::path& to, std::error_code& error) {
    error.clear();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = lastError();
    if (errno == EINVAL || errno == ENOSYS)
        return linkThenUnlink(from, to, error);
    return false;
}

bool CopyNoReplace(const fs::path& from, const fs::path& to, std::error_code& error) {
    return copyThenClaim(from, to, false, error);
}

bool CopyReplacing(const fs::path& from, const fs::path& to, std::error_code& error) {
    return copyThenClaim(from, to, true, error);
}

bool MoveNoReplace(const fs::path& from, const fs::path& to, std::error_code& error) {
    if (RenameNoReplace(from, to, error))
        return true;
    if (error != std::errc::cross_device_link)
        return false;
    if (!CopyNoReplace(from, to, error))
        return false;
    if (::unlink(from.c_str()) != 0) {
        // Both would otherwise stay: the move did not happen.
        error = lastError();
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::files
