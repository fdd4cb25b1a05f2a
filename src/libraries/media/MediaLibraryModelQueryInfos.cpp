// The model's state as a dictionary, and its restore from one.

#include <limits>

#include "libraries/media/MediaLibraryModel.h"

namespace {

using platform::Value;
using platform::media::MediaGrouping;
using platform::media::MediaItem;
using platform::media::MediaProperty;
using platform::media::MediaQuery;
using namespace MediaQueryType;

// The signed integer with the same bits, so identifiers at and above 2^63
// survive a property-list file.
Value identifierValue(std::uint64_t persistentID) {
    // The double cast keeps the bits: 2^64 - 1 is stored as -1, and the cast back in identifierOf
    // turns -1 into 2^64 - 1 again.
    return Value(static_cast<long long>(static_cast<std::int64_t>(persistentID)));
}

// Only an integer is an identifier: text ("NotAssigned" among it), other
// kinds and a missing key are not found.
std::optional<std::uint64_t> identifierOf(Value::Dictionary const& infos, char const* key) {
    auto const found = infos.find(key);
    if (found == infos.end() || !found->second.isInteger()) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(found->second.toInteger());
}

// A number within int's range; anything else reads as -1, the model's none.
int integerOf(Value::Dictionary const& infos, char const* key) {
    auto const found = infos.find(key);
    if (found == infos.end() || !found->second.isNumber()) {
        return -1;
    }
    std::int64_t const value = found->second.toInteger();
    // Checked in 64 bits before the narrowing cast: 2147483648 reads as -1 instead of wrapping to
    // a negative int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return -1;
    }
    return static_cast<int>(value);
}

std::uint64_t idOf(MediaItem const& item, MediaProperty property) {
    switch (property) {
        case MediaProperty::ArtistPersistentID: return item.artistPersistentID;
        case MediaProperty::AlbumPersistentID: return item.albumPersistentID;
        case MediaProperty::GenrePersistentID: return item.genrePersistentID;
        // Any other property falls back to the song's own identifier, so a caller after a group's
        // identifier must pass one of the three above.
        default: return item.persistentID;
    }
}

// The identifier under which the type stores its root item.
std::optional<MediaProperty> rootItemProperty(int type) {
    switch (type) {
        case ArtistSongs:
        case ArtistAlbumSongs: return MediaProperty::ArtistPersistentID;
        case AlbumSongs: return MediaProperty::AlbumPersistentID;
        case GenreArtistSongs:
        case GenreArtistAlbumSongs: return MediaProperty::GenrePersistentID;
        // For these types queryInfos writes kNotAssigned as the root and setQueryInfos leaves
        // mRootItem null.
        default: return std::nullopt;
    }
}

}  // namespace

Value::Dictionary MediaLibraryModel::queryInfos() const {
    Value::Dictionary infos;
    infos[kQueryType] = mQueryType;
    infos[kRootSubQueryType] = mRootSubQueryType;
    infos[kSelectedIndex] = mSelectedIndex;
    // A key whose object is empty is left out.
    auto put = [&infos](char const* key, bool applies, auto const& object, auto&& identifier) {
        // There are three outcomes: the marker when the type has no use for the object, the
        // identifier when it is there, and no key when it is wanted but empty. identifierOf reads
        // the first and the last alike, as not found.
        if (!applies) {
            infos[key] = kNotAssigned;
        } else if (object) {
            infos[key] = identifierValue(identifier(*object));
        }
    };
    put(kPlaylistID, mQueryType == Playlists || mQueryType == PlaylistSongs, mSelectedPlaylist,
        [](platform::media::MediaPlaylist const& playlist) { return playlist.persistentID(); });
    put(kSelectedItemID, isSongList(mQueryType), mSelectedItem,
        [](MediaItem const& item) { return item.persistentID; });
    auto const rootProperty = rootItemProperty(mQueryType);
    // The lambda may dereference rootProperty because put calls it only when applies is true,
    // which here means that the optional holds a value.
    put(kRootItemID, rootProperty.has_value(), mRootItem,
        [&rootProperty](MediaItem const& item) { return idOf(item, *rootProperty); });
    // The support item stands for an artist, so its artist identifier is stored and not that of
    // the song which represents it.
    put(kSupportItemID, mQueryType == GenreArtistAlbumSongs, mSupportItem,
        [](MediaItem const& item) { return item.artistPersistentID; });
    return infos;
}

void MediaLibraryModel::setQueryInfos(Value const& value) {
    Value::Dictionary const* infos = value.dictionary();
    // A value that is no dictionary leaves the model untouched. An empty dictionary does not: its
    // missing numbers read as -1 and the selected objects are dropped.
    if (infos == nullptr) {
        return;
    }
    // The new type stays in a local until rebuildList at the end. The steps below must test this
    // local, since mQueryType may still describe the state before.
    int const type = integerOf(*infos, kQueryType);
    mRootSubQueryType = integerOf(*infos, kRootSubQueryType);
    mSelectedIndex = integerOf(*infos, kSelectedIndex);

    // This and the resets below come before their lookups, so a missing key or an object no longer
    // in the library ends as null and not as the former selection.
    mSelectedPlaylist.reset();
    if (type == Playlists || type == PlaylistSongs) {
        if (auto const id = identifierOf(*infos, kPlaylistID)) {
            mSelectedPlaylist = playlistWithPersistentID(*id);
        }
    }

    mSelectedItem.reset();
    if (isSongList(type)) {
        if (auto const id = identifierOf(*infos, kSelectedItemID)) {
            mSelectedItem = songWithPersistentID(*id);
        }
    }

    mRootItem.reset();
    // The type decides which identifier was stored, and so which grouping to search.
    // GenreArtistSongs gives GenrePersistentID, which matches neither test below and takes the
    // genres query.
    if (auto const property = rootItemProperty(type); property && mLibrary != nullptr) {
        if (auto const id = identifierOf(*infos, kRootItemID)) {
            MediaQuery query = *property == MediaProperty::ArtistPersistentID  ? MediaQuery::artistsQuery(*mLibrary)
                               : *property == MediaProperty::AlbumPersistentID ? MediaQuery::albumsQuery(*mLibrary)
                                                                               : MediaQuery::genresQuery(*mLibrary);
            mRootItem = representativeWithPersistentID(std::move(query), *property, *id);
        }
    }

    mSupportItem.reset();
    // This must follow the selected item and the root item: the album text comes from the first
    // and the genre text from the second. If either text or the identifier is missing, the support
    // item stays null.
    if (type == GenreArtistAlbumSongs && mLibrary != nullptr) {
        auto const id = identifierOf(*infos, kSupportItemID);
        auto album = getTextForQueryWithMediaItem(Albums, mSelectedItem);
        auto genre = getTextForQueryWithMediaItem(Genres, mRootItem);
        if (id && album && genre) {
            MediaQuery query(*mLibrary);
            // Grouping by artist makes each collection's representative carry the artist
            // identifier that the search compares.
            query.setGroupingType(MediaGrouping::Artist);
            query.addFilterPredicate(filterPredicateForProperty(std::move(*album), MediaProperty::AlbumTitle));
            query.addFilterPredicate(filterPredicateForProperty(std::move(*genre), MediaProperty::Genre));
            mSupportItem = representativeWithPersistentID(std::move(query), MediaProperty::ArtistPersistentID, *id);
        }
    }

    // Also when the model is on that type already: the list of the state
    // before must never survive a restore.
    rebuildList(type);
}

MediaLibraryModel::MediaItemPtr MediaLibraryModel::songWithPersistentID(std::uint64_t persistentID) const {
    if (mLibrary == nullptr) {
        return nullptr;
    }
    MediaQuery query = MediaQuery::songsQuery(*mLibrary);
    query.addFilterPredicate(filterPredicateForProperty(persistentID, MediaProperty::PersistentID));
    auto const songs = query.items();
    // A song that has left the library gives null, which the caller stores as no selection.
    return songs.empty() ? nullptr : songs.front();
}

MediaLibraryModel::MediaItemPtr MediaLibraryModel::representativeWithPersistentID(MediaQuery query,
                                                                                  MediaProperty property,
                                                                                  std::uint64_t persistentID) const {
    // The filter narrows the query to the one collection the search would find.
    query.addFilterPredicate(filterPredicateForProperty(persistentID, property));
    for (auto const& collection : query.collections()) {
        // The identifier is compared again on the representative itself. A collection without a
        // representative, or with one that carries another identifier, is passed over.
        if (auto item = collection->representativeItem(); item && idOf(*item, property) == persistentID) {
            return item;
        }
    }
    return nullptr;
}
