#pragma once
// The songs, collections and playlists of the music library, as its queries
// hand them out. Items are snapshots of the index: a rescan makes new ones.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

inline constexpr int kMediaTypeMusic = 1;

struct MediaItem {
    // Stays the same for the file at this path, whatever its tags become.
    std::uint64_t persistentID = 0;
    int mediaType = kMediaTypeMusic;
    // A file URL; empty for a protected song, which cannot be exported.
    std::string assetURL;
    bool hasProtectedContent = false;
    std::string title;  // the file's name when the tags have none
    std::string artist;
    std::string albumTitle;
    std::string albumArtist;
    std::string genre;
    // 0 when the text is empty; otherwise the same for every song with the
    // same text (the album's also takes the album artist).
    std::uint64_t artistPersistentID = 0;
    std::uint64_t albumPersistentID = 0;
    std::uint64_t genrePersistentID = 0;
    unsigned albumTrackNumber = 0;
    unsigned discNumber = 0;
    double playbackDuration = 0.0;  // seconds
    unsigned beatsPerMinute = 0;    // 0 when not tagged
};
using MediaItemPtr = std::shared_ptr<MediaItem const>;

class MediaItemCollection {
public:
    explicit MediaItemCollection(std::vector<MediaItemPtr> items) : mItems(std::move(items)) {}
    virtual ~MediaItemCollection() = default;

    std::vector<MediaItemPtr> const& items() const { return mItems; }
    std::size_t count() const { return mItems.size(); }
    // The first item; none for an empty collection.
    MediaItemPtr representativeItem() const { return mItems.empty() ? nullptr : mItems.front(); }

private:
    std::vector<MediaItemPtr> mItems;
};
using MediaItemCollectionPtr = std::shared_ptr<MediaItemCollection const>;

// A playlist read from an .m3u file of the music folder.
class MediaPlaylist : public MediaItemCollection {
public:
    MediaPlaylist(std::uint64_t persistentID, std::string name, std::vector<MediaItemPtr> items)
        : MediaItemCollection(std::move(items)), mPersistentID(persistentID), mName(std::move(name)) {}
    std::uint64_t persistentID() const { return mPersistentID; }
    std::string const& name() const { return mName; }

private:
    std::uint64_t mPersistentID;
    std::string mName;
};

}  // namespace platform::media
