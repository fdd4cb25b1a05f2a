#pragma once
// Moves and copies that never replace an existing file: the destination's
// name is claimed in one step, so a file that appears there meanwhile is not
// written over either. One copy replaces on purpose, and only when whole.

#include <filesystem>
#include <system_error>

namespace platform::files {

// rename(2) that fails with EEXIST when the destination exists. Both paths
// must be on one file system (EXDEV otherwise).
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// Copies a regular file under a hidden temporary name beside the destination,
// syncs it, then claims the destination's name. On failure nothing is left
// behind and an existing destination is untouched.
bool CopyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);
// The same copy, renamed over whatever is at the destination once whole: on
// failure the older file there is untouched.
bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// RenameNoReplace, or across file systems a CopyNoReplace and then the
// source's removal.
bool MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

}  // namespace platform::files
