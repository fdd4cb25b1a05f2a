/*
 * Swaps what two names refer to through a single renameat2 call, and turns errno into the caller's
 * error code on failure.
 */
#include "platform/files/Exchange.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace platform::files {

bool ExchangePaths(const std::filesystem::path& a, const std::filesystem::path& b, std::error_code& error) {
    error.clear();
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    error = std::error_code(errno, std::generic_category());
    return false;
}

}  // namespace platform::files
