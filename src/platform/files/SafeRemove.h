#pragma once
// Removal confined to the application's own folders. Symbolic links are
// removed as links and never followed, and a path that resolves outside every
// given root (through "..", or a linked parent folder) is refused. The path is
// resolved once; the removal then walks from a descriptor of its root, so a
// folder swapped for a link meanwhile stops it rather than leading outside.

#include <filesystem>
#include <span>

namespace platform::files {

// Where the path really lies: its parent folder resolved, its leaf kept as is
// (so a link is named, not its target). Empty when the path is relative or
// its leaf is "." or "..".
std::filesystem::path ResolveLeaf(const std::filesystem::path& path);

// True when the path lies strictly inside one of the roots (or is a root
// itself when rootAllowed).
bool IsInsideRoots(const std::filesystem::path& path, std::span<const std::filesystem::path> roots,
                   bool rootAllowed = false);

// Removes a file, link or whole folder strictly inside the roots. False when
// refused, missing, or when anything could not be removed.
bool RemoveInside(const std::filesystem::path& path, std::span<const std::filesystem::path> roots);

// Removes everything inside the folder and keeps the folder. The folder may
// be one of the roots. A missing folder removes nothing and gives false.
bool RemoveAllInside(const std::filesystem::path& folder, std::span<const std::filesystem::path> roots);

// Creates the folder and its parents; the folder itself gets the given mode
// (also when it already existed). False when it is not a real folder after.
bool CreateFolder(const std::filesystem::path& folder, unsigned mode = 0755);

}  // namespace platform::files
