/*
 * Turns a list type and the current selections into a list of songs or collections, and moves
 * between types as the user goes down or up a level. getItemsForQueryWithType is the gate: it
 * keeps one list, the one for mQueryType, and calls buildList when another type is asked for. The
 * selections (playlist, selected, root and support item) are shared state that buildList reads as
 * filters, so they must be set before the type changes. setNextQueryType and setPrevQueryType
 * choose a type from the current one and go through the same gate.
 */
#include "libraries/media/MediaLibraryModel.h"

namespace {

using platform::media::MediaGrouping;
using platform::media::MediaItemPtr;
using platform::media::MediaProperty;
using platform::media::MediaQuery;

MediaList songsOf(MediaQuery const& query) {
    auto const items = query.items();
    return MediaList(items.begin(), items.end());
}

MediaList collectionsOf(MediaQuery const& query) {
    auto const collections = query.collections();
    return MediaList(collections.begin(), collections.end());
}

// What a drill-down list filters by: the text of a type taken from one of
// the model's items.
struct TextFilter {
    // Names the field to read, as a list type: Artists reads the artist, Albums the album title,
    // Genres the genre.
    int textType;
    // Points at the model's own member, which may hold no item; buildList then returns an empty
    // list.
    MediaItemPtr const* item;
    MediaProperty property;
};

}  // namespace

bool MediaQueryType::isSongList(int type) {
    switch (type) {
        case Songs:
        case PlaylistSongs:
        case ArtistSongs:
        case ArtistAlbumSongs:
        case AlbumSongs:
        case GenreArtistSongs:
        case GenreArtistAlbumSongs: return true;
        default: return false;
    }
}

MediaLibraryModel& MediaLibraryModel::shared() {
    static MediaLibraryModel model;  // lives for the whole run
    return model;
}

MediaLibraryModel::MediaLibraryModel() { commonInit(); }

// The library pointer is left as it is, so lists can be built again without setting it anew.
void MediaLibraryModel::commonInit() {
    mQueryItems.reset();
    mQueryType = MediaQueryType::None;
    mRootSubQueryType = MediaQueryType::None;
    mSelectedIndex = -1;
    mSelectedPlaylist.reset();
    mSelectedItem.reset();
    mRootItem.reset();
    mSupportItem.reset();
}

// Callers can dereference the result without a test: before the first list they get one shared
// empty list, not null.
MediaLibraryModel::MediaListPtr MediaLibraryModel::queryItems() const {
    static MediaListPtr const none = std::make_shared<MediaList const>();
    return mQueryItems ? mQueryItems : none;
}

// The type stays as it was, so asking for that same type afterwards returns these items, while
// another type replaces them. Holders of the former list keep it unchanged.
void MediaLibraryModel::setQueryItems(MediaList items) {
    mQueryItems = std::make_shared<MediaList const>(std::move(items));
}

// The type is the whole cache key. A changed selection does not rebuild a list of the same type:
// with ArtistSongs current, setting another mSelectedItem and asking for ArtistSongs again returns
// the former artist's songs.
MediaLibraryModel::MediaListPtr MediaLibraryModel::getItemsForQueryWithType(int type) {
    if (!mQueryItems) {
        mQueryItems = std::make_shared<MediaList const>();
    }
    if (type != mQueryType) {
        rebuildList(type);
    }
    return mQueryItems;
}

void MediaLibraryModel::rebuildList(int type) {
    mQueryType = type;
    mQueryItems = std::make_shared<MediaList const>(buildList(type));
}

MediaList MediaLibraryModel::buildList(int type) const {
    using namespace MediaQueryType;
    // -1 is the type of a model that has no list.
    if (mLibrary == nullptr || type == None) {
        return {};
    }
    auto const& library = *mLibrary;
    switch (type) {
        case Playlists: return collectionsOf(MediaQuery::playlistsQuery(library));
        case Songs: return songsOf(MediaQuery::songsQuery(library));
        case Artists: return collectionsOf(MediaQuery::artistsQuery(library));
        case Albums: return collectionsOf(MediaQuery::albumsQuery(library));
        case Genres: return collectionsOf(MediaQuery::genresQuery(library));
        // Read straight from the chosen playlist, with no query and no music filter.
        case PlaylistSongs:
            return mSelectedPlaylist ? MediaList(mSelectedPlaylist->items().begin(), mSelectedPlaylist->items().end())
                                     : MediaList();
        default: break;
    }

    // The drill-down types start from music only and add one filter for each level chosen above
    // them. Types that list collections also set a grouping; the song types leave it alone.
    MediaQuery query(library);
    query.addFilterPredicate(
        filterPredicateForProperty(std::uint64_t{platform::media::kMediaTypeMusic}, MediaProperty::MediaType));
    std::vector<TextFilter> filters;
    switch (type) {
        case ArtistAlbums:
            query.setGroupingType(MediaGrouping::Album);
            filters = {{Artists, &mSelectedItem, MediaProperty::Artist}};
            break;
        case ArtistSongs: filters = {{Artists, &mSelectedItem, MediaProperty::Artist}}; break;
        case ArtistAlbumSongs:
            filters = {{Albums, &mSelectedItem, MediaProperty::AlbumTitle},
                       {Artists, &mRootItem, MediaProperty::Artist}};
            break;
        case AlbumSongs: filters = {{Albums, &mSelectedItem, MediaProperty::AlbumTitle}}; break;
        case GenreArtists:
            query.setGroupingType(MediaGrouping::Artist);
            filters = {{Genres, &mRootItem, MediaProperty::Genre}};
            break;
        case GenreArtistAlbums:
            query.setGroupingType(MediaGrouping::Album);
            filters = {{Artists, &mSelectedItem, MediaProperty::Artist}, {Genres, &mRootItem, MediaProperty::Genre}};
            break;
        case GenreArtistSongs:
            filters = {{Artists, &mSelectedItem, MediaProperty::Artist}, {Genres, &mRootItem, MediaProperty::Genre}};
            break;
        // The deepest path uses all three items: the album from mSelectedItem, the artist from
        // mSupportItem and the genre from mRootItem.
        case GenreArtistAlbumSongs:
            filters = {{Albums, &mSelectedItem, MediaProperty::AlbumTitle},
                       {Artists, &mSupportItem, MediaProperty::Artist},
                       {Genres, &mRootItem, MediaProperty::Genre}};
            break;
        default: return collectionsOf(query);  // any other type: the base query's collections
    }
    for (auto const& filter : filters) {
        auto text = getTextForQueryWithMediaItem(filter.textType, *filter.item);
        // A selection that is not there (not found on restore) lists nothing,
        // never the whole library.
        if (!text) {
            return {};
        }
        query.addFilterPredicate(filterPredicateForProperty(std::move(*text), filter.property));
    }
    // mSelectedItem cannot be null here: the Albums filter of this type has already read its text,
    // and a null item would have returned above.
    if (type == AlbumSongs) {
        // Two albums of one title by different artists stay apart.
        query.addFilterPredicate(
            filterPredicateForProperty(mSelectedItem->albumPersistentID, MediaProperty::AlbumPersistentID));
    }
    bool const songs = isSongList(type);
    return songs ? songsOf(query) : collectionsOf(query);
}

std::optional<std::string> MediaLibraryModel::getTextForQueryWithMediaItem(int type, MediaItemPtr const& item) const {
    using namespace MediaQueryType;
    // Tested before the item, because the playlist's name comes from mSelectedPlaylist and needs
    // no item.
    if (type == Playlists) {
        return mSelectedPlaylist ? std::optional<std::string>(mSelectedPlaylist->name()) : std::nullopt;
    }
    if (!item) {
        return std::nullopt;
    }
    switch (type) {
        case Artists:
        case GenreArtists: return item->artist;
        case Albums:
        case ArtistAlbums:
        case GenreArtistAlbums: return item->albumTitle;
        case Genres: return item->genre;
        default: break;
    }
    if (isSongList(type)) {
        return item->title;
    }
    return std::nullopt;
}

platform::media::MediaPropertyPredicate MediaLibraryModel::filterPredicateForProperty(std::string value,
                                                                                      MediaProperty property) {
    return platform::media::MediaPropertyPredicate::predicateWithValue(std::move(value), property);
}

platform::media::MediaPropertyPredicate MediaLibraryModel::filterPredicateForProperty(std::uint64_t value,
                                                                                      MediaProperty property) {
    return platform::media::MediaPropertyPredicate::predicateWithValue(value, property);
}

MediaLibraryModel::MediaPlaylistPtr MediaLibraryModel::playlistWithPersistentID(std::uint64_t persistentID) {
    // The model's own reference in mQueryItems keeps the list alive during the loop, so the body
    // must not change the list type.
    for (auto const& entry : *getItemsForQueryWithType(MediaQueryType::Playlists)) {
        if (auto playlist = playlistOf(entry); playlist && playlist->persistentID() == persistentID) {
            return playlist;
        }
    }
    return nullptr;
}

int MediaLibraryModel::setNextQueryType() {
    using namespace MediaQueryType;
    int next = None;
    // Both are copied first, because counting the albums below builds a list and so changes
    // mQueryType.
    int const root = mRootSubQueryType;
    int const type = mQueryType;
    if (root == Playlists) {
        next = PlaylistSongs;
    } else if (root == Artists && type == Artists) {
        // An artist with one album goes straight to its songs.
        next = getItemsForQueryWithType(ArtistAlbums)->size() <= 1 ? ArtistSongs : ArtistAlbums;
    } else if (root == Artists && type == ArtistAlbums) {
        next = ArtistAlbumSongs;
    } else if (root == Albums && type == Albums) {
        next = AlbumSongs;
    } else if (root == Genres && type == Genres) {
        next = GenreArtists;
    } else if (root == Genres && type == GenreArtists) {
        // Counting builds the album list as a side effect. With two albums that list is already
        // current and the call below just returns it; with one or none the type becomes
        // GenreArtistSongs and the call below builds the songs instead.
        next = getItemsForQueryWithType(GenreArtistAlbums)->size() <= 1 ? GenreArtistSongs : GenreArtistAlbums;
    } else if (root == Genres && type == GenreArtistAlbums) {
        next = GenreArtistAlbumSongs;
    }
    // When no branch matched, as with Songs as the root, next is still None and the model ends on
    // an empty list.
    getItemsForQueryWithType(next);
    return next;
}

int MediaLibraryModel::setPrevQueryType() {
    using namespace MediaQueryType;
    int previous = None;
    // True when the step back lands on a root list. The root type is then cleared, so the caller
    // must set it again before setNextQueryType can go down.
    bool leavesRoot = false;
    switch (mQueryType) {
        case PlaylistSongs:
            previous = Playlists;
            leavesRoot = true;
            break;
        case ArtistAlbums:
        case ArtistSongs:
            previous = Artists;
            leavesRoot = true;
            break;
        // The rebuilt album list reads the artist of mSelectedItem as it stands, and this step
        // does not change that item.
        case ArtistAlbumSongs: previous = ArtistAlbums; break;
        case AlbumSongs:
            previous = Albums;
            leavesRoot = true;
            break;
        case GenreArtists:
            previous = Genres;
            leavesRoot = true;
            mSupportItem.reset();
            break;
        case GenreArtistAlbums:
        // The song list reached by skipping a single album goes back to the artists too, so the
        // skipped album list does not appear on the way up.
        case GenreArtistSongs: previous = GenreArtists; break;
        case GenreArtistAlbumSongs: previous = GenreArtistAlbums; break;
        // From a root list or None there is nothing above, so the model moves to None and an empty
        // list.
        default: break;
    }
    if (leavesRoot) {
        mRootSubQueryType = None;
        mRootItem.reset();
    }
    getItemsForQueryWithType(previous);
    return previous;
}
