/*
 * Builds the ready-made queries and passes them to the library, which turns them into SQL. A query
 * is only a description until items() or collections() is called, and each call runs it anew. It
 * keeps a plain pointer to the library, which must outlive it.
 */
#include "platform/media/MediaQuery.h"

#include "platform/media/MediaLibrary.h"

namespace platform::media {
namespace {

MediaQuery musicGroupedBy(MediaLibrary const& library, MediaGrouping grouping) {
    MediaQuery query(library);
    // This filter holds for every song in the index, so the grouping alone sets these queries
    // apart.
    query.addFilterPredicate(
        MediaPropertyPredicate::predicateWithValue(std::uint64_t{kMediaTypeMusic}, MediaProperty::MediaType));
    query.setGroupingType(grouping);
    return query;
}

}  // namespace

MediaQuery::MediaQuery(MediaLibrary const& library) : mLibrary(&library) {}

MediaQuery MediaQuery::songsQuery(MediaLibrary const& library) { return musicGroupedBy(library, MediaGrouping::Title); }

MediaQuery MediaQuery::artistsQuery(MediaLibrary const& library) {
    return musicGroupedBy(library, MediaGrouping::Artist);
}

MediaQuery MediaQuery::albumsQuery(MediaLibrary const& library) {
    return musicGroupedBy(library, MediaGrouping::Album);
}

MediaQuery MediaQuery::genresQuery(MediaLibrary const& library) {
    return musicGroupedBy(library, MediaGrouping::Genre);
}

MediaQuery MediaQuery::playlistsQuery(MediaLibrary const& library) {
    MediaQuery query(library);
    // The playlist grouping makes runCollections read the playlists table instead of cutting songs
    // into groups.
    query.setGroupingType(MediaGrouping::Playlist);
    return query;
}

std::vector<MediaItemPtr> MediaQuery::items() const { return mLibrary->runItems(*this); }

std::vector<MediaItemCollectionPtr> MediaQuery::collections() const { return mLibrary->runCollections(*this); }

}  // namespace platform::media
