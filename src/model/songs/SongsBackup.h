#pragma once
// The songs folder's zip backup. Only regular files directly in the folder
// are archived. A restore is all or nothing: the archive is inflated into a
// staging folder beside the songs folder and checked whole, and only then
// are the two folders exchanged in one step.

#include <cstdint>
#include <filesystem>

namespace songs {

struct RestoreLimits {
    // Counted on the bytes inflated, whatever the archive's headers declare.
    std::uint64_t perEntry = std::uint64_t{64} << 20;
    std::uint64_t total = std::uint64_t{2} << 30;
};

// Writes under a temporary name and renames over the old backup only when
// every file was added; false keeps the old backup.
bool CreateBackup(const std::filesystem::path& songsFolder, const std::filesystem::path& archive);

// False, with the songs folder untouched, for an archive that cannot be read
// whole, one with an unsafe entry (a folder part, a link, a duplicate name,
// an entry past the limits) or any failure to write or exchange. Safe
// entries that are no file of the database are passed over.
bool RestoreBackup(const std::filesystem::path& archive, const std::filesystem::path& songsFolder,
                   const RestoreLimits& limits = {});

}  // namespace songs
