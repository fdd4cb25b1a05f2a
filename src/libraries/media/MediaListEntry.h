#pragma once
// One row of a music-library list: a song, or a collection (an artist, album
// or genre, or a playlist for the playlists list).

#include <memory>
#include <variant>
#include <vector>

#include "platform/media/MediaItem.h"

using MediaListEntry = std::variant<platform::media::MediaItemPtr, platform::media::MediaItemCollectionPtr>;
using MediaList = std::vector<MediaListEntry>;

// Null when the entry is not of that kind.
inline platform::media::MediaItemPtr songOf(MediaListEntry const& entry) {
    auto const* song = std::get_if<platform::media::MediaItemPtr>(&entry);
    return song != nullptr ? *song : nullptr;
}

inline platform::media::MediaItemCollectionPtr collectionOf(MediaListEntry const& entry) {
    auto const* collection = std::get_if<platform::media::MediaItemCollectionPtr>(&entry);
    return collection != nullptr ? *collection : nullptr;
}

inline std::shared_ptr<platform::media::MediaPlaylist const> playlistOf(MediaListEntry const& entry) {
    return std::dynamic_pointer_cast<platform::media::MediaPlaylist const>(collectionOf(entry));
}
