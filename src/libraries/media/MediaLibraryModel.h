#pragma once
// The one shared model behind the music picker: the current list of the
// music library, one of fourteen kinds, and what was chosen on the way down
// to it. Its state turns into a small dictionary and back, so a deck can
// reopen the list of its last song, also after a restart.
//
// Main thread only; the library's queries run on the caller's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "libraries/media/MediaListEntry.h"
#include "platform/defaults/Value.h"
#include "platform/media/MediaLibrary.h"
#include "platform/media/MediaQuery.h"

// The list types. 0..4 are the root lists (also the picker's tab indexes);
// -1 is a model's type before its first list, and its list is empty. Any
// other type lists the base query's collections.
namespace MediaQueryType {
inline constexpr int None = -1;
inline constexpr int Playlists = 0;
inline constexpr int Songs = 1;
inline constexpr int Artists = 2;
inline constexpr int Albums = 3;
inline constexpr int Genres = 4;
inline constexpr int PlaylistSongs = 5;
inline constexpr int ArtistAlbums = 6;
inline constexpr int ArtistSongs = 7;
inline constexpr int ArtistAlbumSongs = 8;
inline constexpr int AlbumSongs = 9;
inline constexpr int GenreArtists = 10;
inline constexpr int GenreArtistAlbums = 11;
inline constexpr int GenreArtistSongs = 12;
inline constexpr int GenreArtistAlbumSongs = 13;

// The lists whose rows are songs; choosing one of them ends the picker.
bool isSongList(int type);
}  // namespace MediaQueryType

class MediaLibraryModel {
public:
    using MediaItemPtr = platform::media::MediaItemPtr;
    using MediaPlaylistPtr = std::shared_ptr<platform::media::MediaPlaylist const>;
    using MediaListPtr = std::shared_ptr<MediaList const>;

    // The query-information dictionary's keys, and its mark of a key that
    // does not apply to the type.
    static constexpr char kQueryType[] = "queryType";
    static constexpr char kRootSubQueryType[] = "rootSubQueryType";
    static constexpr char kSelectedIndex[] = "selectedIndex";
    static constexpr char kPlaylistID[] = "PlaylistID";
    static constexpr char kSelectedItemID[] = "selectedItemID";
    static constexpr char kRootItemID[] = "rootItemID";
    static constexpr char kSupportItemID[] = "supportItemID";
    static constexpr char kNotAssigned[] = "NotAssigned";

    // The application's instance, created on first use and never released.
    static MediaLibraryModel& shared();

    MediaLibraryModel();
    MediaLibraryModel(MediaLibraryModel const&) = delete;
    MediaLibraryModel& operator=(MediaLibraryModel const&) = delete;

    // The library every list is read from; not owned. Without one every list
    // is empty.
    void setMediaLibrary(platform::media::MediaLibrary const* library) { mLibrary = library; }
    platform::media::MediaLibrary const* mediaLibrary() const { return mLibrary; }

    // Back to the state of a new model: no list, no type, nothing chosen.
    void commonInit();

    // The list of that type: rebuilt when the type differs from queryType,
    // else the stored one (the picker changes the type at every step).
    MediaListPtr getItemsForQueryWithType(int type);
    // The stored list, never rebuilt; empty before the first list.
    MediaListPtr getItemsForQuery() const { return queryItems(); }
    MediaListPtr queryItems() const;
    void setQueryItems(MediaList items);

    int queryType() const { return mQueryType; }
    int rootSubQueryType() const { return mRootSubQueryType; }
    void setRootSubQueryType(int type) { mRootSubQueryType = type; }
    int selectedIndex() const { return mSelectedIndex; }
    void setSelectedIndex(int index) { mSelectedIndex = index; }
    MediaPlaylistPtr const& selectedPlaylist() const { return mSelectedPlaylist; }
    void setSelectedPlaylist(MediaPlaylistPtr playlist) { mSelectedPlaylist = std::move(playlist); }
    MediaItemPtr const& selectedItem() const { return mSelectedItem; }
    void setSelectedItem(MediaItemPtr item) { mSelectedItem = std::move(item); }
    MediaItemPtr const& rootItem() const { return mRootItem; }
    void setRootItem(MediaItemPtr item) { mRootItem = std::move(item); }
    MediaItemPtr const& supportItem() const { return mSupportItem; }
    void setSupportItem(MediaItemPtr item) { mSupportItem = std::move(item); }

    // The text a list of that type filters by, taken from the item (for
    // type 0 the selected playlist's name); none outside 0..13 or without
    // an item.
    std::optional<std::string> getTextForQueryWithMediaItem(int type, MediaItemPtr const& item) const;

    // An equal-to filter of the property.
    static platform::media::MediaPropertyPredicate filterPredicateForProperty(std::string value,
                                                                              platform::media::MediaProperty property);
    static platform::media::MediaPropertyPredicate filterPredicateForProperty(std::uint64_t value,
                                                                              platform::media::MediaProperty property);

    // Builds the playlists list (the model is on type 0 afterwards) and
    // returns its playlist with that identifier, or none.
    MediaPlaylistPtr playlistWithPersistentID(std::uint64_t persistentID);

    // One level down from the current list, or back up one; both build the
    // list of the type they move to and return that type.
    int setNextQueryType();
    int setPrevQueryType();

    // The current state as a fresh dictionary. Identifiers are stored as the
    // signed 64-bit integer with the same bits.
    platform::Value::Dictionary queryInfos() const;
    // Restores a state from such a dictionary and builds its list; none (or
    // a value that is not a dictionary) changes nothing. A value that is
    // missing or of the wrong kind counts as not found for its step.
    void setQueryInfos(platform::Value const& infos);

private:
    // The list of the type from the current selections.
    MediaList buildList(int type) const;
    void rebuildList(int type);

    MediaItemPtr songWithPersistentID(std::uint64_t persistentID) const;
    // The representative item of the first collection of the query whose
    // representative item's identifier (of that property) matches.
    MediaItemPtr representativeWithPersistentID(platform::media::MediaQuery query,
                                                platform::media::MediaProperty property,
                                                std::uint64_t persistentID) const;

    platform::media::MediaLibrary const* mLibrary = nullptr;
    MediaListPtr mQueryItems;
    int mQueryType = MediaQueryType::None;
    int mRootSubQueryType = MediaQueryType::None;
    int mSelectedIndex = -1;
    MediaPlaylistPtr mSelectedPlaylist;
    MediaItemPtr mSelectedItem;
    MediaItemPtr mRootItem;
    MediaItemPtr mSupportItem;
};
