/*
 * Keeps an SQLite index in step with a folder of music files and answers song and playlist queries
 * from it. A scan lists the folder, compares each song's time and size with the index, reads the
 * tags where they differ, then resolves playlists against the songs just indexed. It runs on its
 * own thread with its own connection, while queries share mIndex under mQueryMutex. Starting and
 * joining the thread goes through mThreadMutex; progress and stop requests pass through atomics.
 * Queries become SQL in selectSongs, whose sort order lets runCollections cut the rows into
 * groups.
 */
#include "platform/media/MediaLibrary.h"

#include <chrono>
#include <map>
#include <set>
#include <system_error>

#include "platform/files/Folders.h"
#include "platform/media/Index.h"
#include "platform/media/SongReader.h"

namespace platform::media {
namespace {

using detail::Index;
using detail::Statement;

// Returns the extension without its dot, so "Song.MP3" gives "mp3", and an empty string when there
// is none. Only A to Z change, whatever the locale: 'A' is 65 and 'a' is 97, hence the 32.
std::string lowerExtension(std::filesystem::path const& path) {
    std::string extension = path.extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return extension;
}

// Column of each filterable property; the values themselves are bound.
char const* columnOf(MediaProperty property) {
    switch (property) {
        case MediaProperty::PersistentID: return "songs.id";
        // The condition becomes 1 = ?n, true for every row when kMediaTypeMusic is bound and for
        // none otherwise.
        case MediaProperty::MediaType: return "1";  // the library holds music only
        case MediaProperty::Title: return "songs.title";
        case MediaProperty::AlbumTitle: return "songs.album";
        case MediaProperty::Artist: return "songs.artist";
        case MediaProperty::AlbumArtist: return "songs.album_artist";
        case MediaProperty::Genre: return "songs.genre";
        case MediaProperty::ArtistPersistentID: return "songs.artist_id";
        case MediaProperty::AlbumPersistentID: return "songs.album_id";
        case MediaProperty::GenrePersistentID: return "songs.genre_id";
        // A comparison with NULL is never true in SQL, so this would match no song; selectSongs
        // skips such filters before they get here.
        case MediaProperty::PlaylistName: return "NULL";  // not a song's property
    }
    return "NULL";
}

// LIKE treats "%" and "_" as wildcards: the value's own are escaped, and so
// is the escape character, so the typed text matches as it stands.
std::string containsPattern(std::string const& value) {
    // For example, 50%_a becomes %50\%\_a%, where only the outer percent signs are wildcards.
    std::string pattern = "%";
    for (char c : value) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// One filter's condition on its column (or another expression), its value
// bound as parameter n.
std::string conditionOf(char const* column, MediaPropertyPredicate const& filter, int n) {
    // A Contains filter that holds a number falls through to a plain equality. bindValue makes the
    // same choice by testing for the number first; if the two disagreed, an escaped pattern would
    // be compared with "=".
    if (filter.comparisonType == MediaPredicateComparison::Contains &&
        std::holds_alternative<std::string>(filter.value)) {
        return std::string(column) + " LIKE ?" + std::to_string(n) + " ESCAPE '\\'";
    }
    return std::string(column) + " = ?" + std::to_string(n);
}

void bindValue(Statement& statement, int n, MediaPropertyPredicate const& filter) {
    if (auto const* number = std::get_if<std::uint64_t>(&filter.value)) {
        // SQLite integers are signed, so an id above the signed range is bound as a negative
        // number; runCollections casts playlist ids back the other way.
        statement.bind(n, static_cast<std::int64_t>(*number));
    } else if (filter.comparisonType == MediaPredicateComparison::Contains) {
        statement.bind(n, containsPattern(std::get<std::string>(filter.value)));
    } else {
        statement.bind(n, std::get<std::string>(filter.value));
    }
}

// The order must keep the songs of a group next to each other, because runCollections compares
// neighbours only. NOCASE treats "ABBA" and "Abba" as equal, so the id, or the exact text for
// album artists, follows to stop two groups from interleaving. The final songs.id gives ties a
// fixed order.
char const* orderOf(MediaGrouping grouping) {
    switch (grouping) {
        case MediaGrouping::Album:
            return "songs.album COLLATE NOCASE, songs.album_artist COLLATE NOCASE, songs.album_id, songs.disc, "
                   "songs.track, "
                   "songs.title COLLATE NOCASE, songs.id";
        case MediaGrouping::Artist:
            return "songs.artist COLLATE NOCASE, songs.artist_id, songs.album COLLATE NOCASE, songs.disc, songs.track, "
                   "songs.title COLLATE NOCASE, songs.id";
        case MediaGrouping::AlbumArtist:
            return "songs.album_artist COLLATE NOCASE, songs.album_artist, songs.album COLLATE NOCASE, songs.disc, "
                   "songs.track, "
                   "songs.title COLLATE NOCASE, songs.id";
        case MediaGrouping::Genre:
            return "songs.genre COLLATE NOCASE, songs.genre_id, songs.artist COLLATE NOCASE, songs.album COLLATE "
                   "NOCASE, "
                   "songs.disc, songs.track, songs.title COLLATE NOCASE, songs.id";
        case MediaGrouping::Title:
        case MediaGrouping::Playlist: break;
    }
    return "songs.title COLLATE NOCASE, songs.id";
}

// The songs matching the filters; playlist > 0 limits them to its entries,
// in the playlist's order.
std::vector<MediaItemPtr> selectSongs(Index& index, std::vector<MediaPropertyPredicate> const& filters,
                                      MediaGrouping grouping, std::optional<std::uint64_t> playlist) {
    std::string sql = std::string("SELECT ") + detail::kSongColumns + " FROM songs";
    // The join gives one row per matching entry, not per song. It takes ?1 for the playlist, so
    // the filters then start at ?2.
    if (playlist) {
        sql += " JOIN playlist_entries ON playlist_entries.song_id = songs.id AND playlist_entries.playlist_id = ?1";
    }
    int parameter = playlist ? 2 : 1;
    bool first = true;
    for (auto const& filter : filters) {
        if (filter.property == MediaProperty::PlaylistName) {
            continue;  // chooses playlists, not their songs
        }
        sql += first ? " WHERE " : " AND ";
        first = false;
        sql += conditionOf(columnOf(filter.property), filter, parameter++);
    }
    sql += " ORDER BY ";
    sql += playlist ? "playlist_entries.position" : orderOf(grouping);

    Statement select(index.db(), sql.c_str());
    parameter = 1;
    if (playlist) {
        select.bind(parameter++, static_cast<std::int64_t>(*playlist));
    }
    // Must skip the same filters and count in the same order as the loop that built the SQL. With
    // playlist 7, a PlaylistName filter and a Genre filter, ?1 is 7 and ?2 is the genre.
    for (auto const& filter : filters) {
        if (filter.property != MediaProperty::PlaylistName) {
            bindValue(select, parameter++, filter);
        }
    }
    std::vector<MediaItemPtr> items;
    while (select.step()) {
        items.push_back(detail::itemFromRow(select));
    }
    return items;
}

// Tells whether two neighbouring songs belong in one collection. Songs with no artist share the id
// 0 and so form one group. Title grouping returns false, which puts each song in a collection of
// its own.
bool sameGroup(MediaGrouping grouping, MediaItem const& a, MediaItem const& b) {
    switch (grouping) {
        case MediaGrouping::Album: return a.albumPersistentID == b.albumPersistentID;
        case MediaGrouping::Artist: return a.artistPersistentID == b.artistPersistentID;
        case MediaGrouping::AlbumArtist: return a.albumArtist == b.albumArtist;
        case MediaGrouping::Genre: return a.genrePersistentID == b.genrePersistentID;
        case MediaGrouping::Title:
        case MediaGrouping::Playlist: break;
    }
    return false;
}

// The count starts at the file clock's own epoch, so it serves to detect a change, not to show a
// date.
std::int64_t stampOf(std::filesystem::file_time_type time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

// mIndex is opened from the member, not the parameter, which has been moved from by then. This
// relies on mIndexFile being declared before mIndex.
MediaLibrary::MediaLibrary(std::filesystem::path musicFolder, std::filesystem::path indexFile)
    : mFolder(std::move(musicFolder)), mIndexFile(std::move(indexFile)), mIndex(std::make_unique<Index>(mIndexFile)) {}

// The stop request comes first so that the join is short. The thread uses this object's members
// and must end before they are destroyed.
MediaLibrary::~MediaLibrary() {
    cancelScan();
    waitForScan();
}

std::unique_ptr<MediaLibrary> MediaLibrary::openDesktopLibrary(
    std::optional<std::filesystem::path> const& musicFolderSetting) {
    platform::files::Folders const folders = platform::files::DesktopFolders();
    std::error_code error;
    // A failure here is not reported by itself; opening the index in the constructor is what
    // throws.
    std::filesystem::create_directories(folders.privateDir, error);
    return std::make_unique<MediaLibrary>(musicFolderFor(musicFolderSetting, folders.music),
                                          folders.privateDir / "MusicLibrary.sqlite");
}

std::filesystem::path MediaLibrary::musicFolderFor(std::optional<std::filesystem::path> const& setting,
                                                   std::filesystem::path const& userMusicFolder) {
    return setting && !setting->empty() ? *setting : userMusicFolder;
}

// The finished callback must not call this or waitForScan, since both may join the very thread it
// runs on.
bool MediaLibrary::beginScan(std::function<void()> finished) {
    std::lock_guard lock(mThreadMutex);
    if (mScanning) {
        return false;
    }
    // A thread that has ended still counts as joinable, and assigning over a joinable std::thread
    // terminates the program.
    if (mScanThread.joinable()) {
        mScanThread.join();
    }
    // Reset before the thread starts, or a cancel meant for an earlier scan would stop this one at
    // once.
    mStop = false;
    mDone = 0;
    mTotal = 0;
    mScanning = true;
    mScanThread = std::thread([this, finished = std::move(finished)] { scan(finished); });
    return true;
}

ScanProgress MediaLibrary::scanProgress() const { return {mScanning.load(), mDone.load(), mTotal.load()}; }

void MediaLibrary::waitForScan() {
    std::lock_guard lock(mThreadMutex);
    if (mScanThread.joinable()) {
        mScanThread.join();
    }
}

// Only sets a flag and returns; the scan polls it while listing the folder and before each song.
void MediaLibrary::cancelScan() { mStop = true; }

// The body of the scanning thread. An exception leaving it would terminate the program, so
// failures end here. mScanning is cleared before the callback, which therefore sees the scan as
// over; the callback also runs after a cancelled or failed scan.
void MediaLibrary::scan(std::function<void()> const& finished) {
    try {
        scanFolder();
    } catch (std::exception const&) {
        // An index that cannot be written keeps what it had; the next scan retries.
    }
    mScanning = false;
    if (finished) {
        finished();
    }
}

void MediaLibrary::scanFolder() {
    std::error_code error;
    // A folder that is not there (an unplugged disk) must not empty the library.
    if (!std::filesystem::is_directory(mFolder, error)) {
        return;
    }
    // Paths are the keys of the index, so the folder is resolved first to give a file the same key
    // however the setting spells it.
    std::filesystem::path const folder = std::filesystem::weakly_canonical(mFolder, error);
    if (error) {
        return;
    }
    std::vector<std::filesystem::path> songs;
    std::vector<std::filesystem::path> playlists;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Nothing has been written yet, so stopping here leaves the index as it was.
        if (mStop) {
            return;
        }
        if (!it->is_regular_file(error)) {
            continue;
        }
        std::string const extension = lowerExtension(it->path());
        if (detail::isSongExtension(extension)) {
            songs.push_back(it->path().lexically_normal());
        } else if (detail::isPlaylistExtension(extension)) {
            playlists.push_back(it->path().lexically_normal());
        }
    }
    if (error) {
        return;  // a listing that broke off would drop the songs it missed
    }
    mTotal = songs.size() + playlists.size();

    Index index(mIndexFile);
    std::map<std::string, detail::FileStamp> known = index.songStamps();
    // Path to id for each song accepted in this pass; it decides both what to remove and what
    // playlist entries refer to.
    std::map<std::string, std::uint64_t> indexed;
    constexpr std::size_t kBatch = 64;  // readers see the library grow as it is scanned
    index.exec("BEGIN IMMEDIATE");
    try {
        for (std::size_t i = 0; i < songs.size(); ++i) {
            // Commits the part of the batch done so far and skips the removals below: indexed
            // lacks the songs not yet visited, which would all be dropped.
            if (mStop) {
                index.exec("COMMIT");
                return;
            }
            std::string const path = songs[i].string();
            std::int64_t const modified = stampOf(std::filesystem::last_write_time(songs[i], error));
            std::int64_t const size =
                error ? -1 : static_cast<std::int64_t>(std::filesystem::file_size(songs[i], error));
            auto const seen = known.find(path);
            // Same time and size means the tags are not read again and the stored id is reused. A
            // file saved again with a new time goes through readSong and putSong, which keeps the
            // id of a known path.
            if (seen != known.end() && seen->second.modified == modified && seen->second.size == size) {
                indexed[path] = seen->second.id;
            } else if (auto item = detail::readSong(songs[i])) {
                indexed[path] = index.putSong({std::move(*item), path, modified, size});
            } else if (seen != known.end()) {
                index.removeSong(path);
            }
            ++mDone;
            // With 130 songs this commits after 64 and 128; the last two go in with the removals
            // and playlists.
            if ((i + 1) % kBatch == 0) {
                index.exec("COMMIT");
                index.exec("BEGIN IMMEDIATE");
            }
        }
        for (auto const& [path, stamp] : known) {
            if (indexed.find(path) == indexed.end()) {
                index.removeSong(path);
            }
        }
        // Starts with every stored playlist and loses those read again, so what remains is gone
        // from the folder or unreadable, and is removed.
        std::map<std::string, std::uint64_t> oldPlaylists = index.playlistIds();
        for (auto const& file : playlists) {
            auto const playlist = detail::readPlaylist(file);
            if (!playlist) {
                continue;
            }
            std::vector<std::uint64_t> entries;
            for (auto const& entry : playlist->entries) {
                // Tried as written first, then with links and ".." resolved to match the index's
                // keys. An entry that matches neither is left out, and the others keep their
                // order.
                auto found = indexed.find(entry.string());
                if (found == indexed.end()) {
                    found = indexed.find(std::filesystem::weakly_canonical(entry, error).string());
                }
                if (found != indexed.end()) {
                    entries.push_back(found->second);
                }
            }
            index.putPlaylist(file.string(), playlist->name, entries);
            oldPlaylists.erase(file.string());
            ++mDone;
        }
        for (auto const& [path, id] : oldPlaylists) {
            index.removePlaylist(path);
        }
        index.exec("COMMIT");
    } catch (...) {
        // Undoes only the current batch; those committed earlier stay. The exception goes on to
        // scan, which ends the pass.
        index.exec("ROLLBACK");
        throw;
    }
}

MediaItemPtr MediaLibrary::itemWithPersistentID(std::uint64_t persistentID) const {
    auto const items = runItems([&] {
        MediaQuery query(*this);
        query.addFilterPredicate(MediaPropertyPredicate::predicateWithValue(persistentID, MediaProperty::PersistentID));
        return query;
    }());
    return items.empty() ? nullptr : items.front();
}

std::vector<std::shared_ptr<MediaPlaylist const>> MediaLibrary::playlists() const {
    std::vector<std::shared_ptr<MediaPlaylist const>> result;
    for (auto const& collection : runCollections(MediaQuery::playlistsQuery(*this))) {
        // The cast holds because runCollections builds only MediaPlaylist objects for the playlist
        // grouping.
        result.push_back(std::static_pointer_cast<MediaPlaylist const>(collection));
    }
    return result;
}

std::vector<MediaItemPtr> MediaLibrary::runItems(MediaQuery const& query) const {
    // Guards the one connection that all queries share. The grouping affects only the order of the
    // songs here.
    std::lock_guard lock(mQueryMutex);
    return selectSongs(*mIndex, query.filterPredicates(), query.groupingType(), std::nullopt);
}

std::vector<MediaItemCollectionPtr> MediaLibrary::runCollections(MediaQuery const& query) const {
    std::lock_guard lock(mQueryMutex);
    std::vector<MediaItemCollectionPtr> collections;
    // Filters split in two: PlaylistName ones choose playlists, the others choose songs within
    // each. Name contains "road" plus genre "Rock" gives the matching playlists with their Rock
    // songs, and a playlist without any is still returned, empty.
    if (query.groupingType() == MediaGrouping::Playlist) {
        std::vector<std::pair<std::uint64_t, std::string>> playlists;
        {
            std::string sql = "SELECT id, name FROM playlists";
            std::vector<MediaPropertyPredicate const*> byName;
            for (auto const& filter : query.filterPredicates()) {
                if (filter.property == MediaProperty::PlaylistName) {
                    sql += byName.empty() ? " WHERE " : " AND ";
                    sql += conditionOf("name", filter, int(byName.size()) + 1);
                    byName.push_back(&filter);
                }
            }
            sql += " ORDER BY name COLLATE NOCASE, id";
            Statement select(mIndex->db(), sql.c_str());
            for (std::size_t i = 0; i < byName.size(); ++i) {
                bindValue(select, int(i) + 1, *byName[i]);
            }
            while (select.step()) {
                playlists.emplace_back(static_cast<std::uint64_t>(select.integer(0)), select.text(1));
            }
        }
        for (auto& [id, name] : playlists) {
            auto songs = selectSongs(*mIndex, query.filterPredicates(), MediaGrouping::Playlist, id);
            collections.push_back(std::make_shared<MediaPlaylist>(id, std::move(name), std::move(songs)));
        }
        return collections;
    }
    auto const songs = selectSongs(*mIndex, query.filterPredicates(), query.groupingType(), std::nullopt);
    // Cuts the sorted songs wherever the group changes: artist ids 5, 5, 8 give a collection of
    // two and one of one.
    std::vector<MediaItemPtr> group;
    for (auto const& song : songs) {
        if (!group.empty() && !sameGroup(query.groupingType(), *group.front(), *song)) {
            collections.push_back(std::make_shared<MediaItemCollection>(std::move(group)));
            // A moved-from vector has unspecified contents, so it is emptied before reuse.
            group.clear();
        }
        group.push_back(song);
    }
    // No change of group follows the last one, so it is added here; without songs there is nothing
    // to add.
    if (!group.empty()) {
        collections.push_back(std::make_shared<MediaItemCollection>(std::move(group)));
    }
    return collections;
}

}  // namespace platform::media
