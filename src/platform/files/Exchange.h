#pragma once
// Swaps two paths in one step, so a reader sees either the old or the new
// one and never neither. Both must exist on the same file system.

#include <filesystem>
#include <system_error>

namespace platform::files {

// False, with both paths as they were, when the swap could not be made.
bool ExchangePaths(const std::filesystem::path& a, const std::filesystem::path& b, std::error_code& error);

}  // namespace platform::files
