#pragma once
// Every file the application writes is written whole: a temporary file in the
// same folder, flushed to disk, then renamed over the target. A failure at any
// point leaves the old file as it was and no temporary file behind.
//
// The temporary name is short and fixed in form (".orbel-XXXXXX.tmp"), so any
// leaf a file may have can be written, and the writer holds a lock on it. A
// write killed half-way leaves its temporary file; the first write into that
// folder in a later run removes it (RemoveStaleTemporaries).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::files {

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::error_code& error);
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text, std::error_code& error);
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text);

// Writes every byte to the open file, going on after interrupted or short
// writes; false (errno set) on the first failure.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);

// A new, locked temporary file of our name form in target's folder, for
// writers that finish with a rename of their own. The lock lasts while the
// descriptor is open: keep it open until the file is renamed or removed.
// Returns the descriptor (path set), or -1 with error set.
int OpenTemporaryBeside(const std::filesystem::path& target, std::string& path, std::error_code& error);

// Removes the temporary files of writes that died in the folder: those of our
// own name form that no live writer holds. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace platform::files
