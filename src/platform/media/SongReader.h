#pragma once
// What the index learns of one file: its tags through TagLib, and the songs
// an .m3u playlist names.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/MediaItem.h"

namespace platform::media::detail {

// The file extensions the library indexes (lower case, no dot).
bool isSongExtension(std::string const& extension);
bool isPlaylistExtension(std::string const& extension);

// None when TagLib finds no audio in the file. Missing or broken tags give
// empty texts, and the file's name as the title.
std::optional<MediaItem> readSong(std::filesystem::path const& path);

// 0 for an empty text; else a hash of the text ignoring ASCII case.
std::uint64_t textId(std::string const& text);

struct Playlist {
    std::string name;
    std::vector<std::filesystem::path> entries;  // lexically normal, absolute
};
// Reads an .m3u or .m3u8 file (UTF-8); entries relative to its folder.
std::optional<Playlist> readPlaylist(std::filesystem::path const& path);

}  // namespace platform::media::detail
