#pragma once
// Queries over the music library's index, shaped like the platform's: a set
// of equal-to filters and a grouping, answered as songs or as collections.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/media/MediaItem.h"

namespace platform::media {

class MediaLibrary;

enum class MediaProperty {
    PersistentID,
    MediaType,
    Title,
    AlbumTitle,
    Artist,
    AlbumArtist,
    Genre,
    ArtistPersistentID,
    AlbumPersistentID,
    GenrePersistentID,
    // A playlist's name; filters the playlists of the playlists query.
    PlaylistName,
};

// The platform's comparison numbers.
enum class MediaPredicateComparison : int {
    EqualTo = 0,
    // Case-insensitive; the value's characters are matched literally.
    Contains = 1,
};

// The platform's grouping numbers.
enum class MediaGrouping : int {
    Title = 0,
    Album = 1,
    Artist = 2,
    AlbumArtist = 3,
    Genre = 5,
    Playlist = 6,
};

struct MediaPropertyPredicate {
    MediaProperty property;
    std::variant<std::uint64_t, std::string> value;  // numbers for ids and the media type
    MediaPredicateComparison comparisonType = MediaPredicateComparison::EqualTo;

    static MediaPropertyPredicate predicateWithValue(std::string value, MediaProperty property) {
        return {property, std::move(value)};
    }
    static MediaPropertyPredicate predicateWithValue(std::uint64_t value, MediaProperty property) {
        return {property, value};
    }
    static MediaPropertyPredicate predicateWithValue(std::string value, MediaProperty property,
                                                     MediaPredicateComparison comparison) {
        return {property, std::move(value), comparison};
    }
};

class MediaQuery {
public:
    // All songs, no filter, grouped by title.
    explicit MediaQuery(MediaLibrary const& library);

    static MediaQuery songsQuery(MediaLibrary const& library);
    static MediaQuery artistsQuery(MediaLibrary const& library);
    static MediaQuery albumsQuery(MediaLibrary const& library);
    static MediaQuery genresQuery(MediaLibrary const& library);
    static MediaQuery playlistsQuery(MediaLibrary const& library);

    void addFilterPredicate(MediaPropertyPredicate predicate) { mFilters.push_back(std::move(predicate)); }
    std::vector<MediaPropertyPredicate> const& filterPredicates() const { return mFilters; }
    MediaGrouping groupingType() const { return mGrouping; }
    void setGroupingType(MediaGrouping grouping) { mGrouping = grouping; }

    // The matching songs: by title, or in each group's order when grouped.
    std::vector<MediaItemPtr> items() const;
    // The groups of the matching songs, by their name; for the playlist
    // grouping the playlists (MediaPlaylist), each with its matching songs.
    std::vector<MediaItemCollectionPtr> collections() const;

private:
    MediaLibrary const* mLibrary;
    std::vector<MediaPropertyPredicate> mFilters;
    MediaGrouping mGrouping = MediaGrouping::Title;
};

}  // namespace platform::media
