/*
 * Builds a temporary music folder out of copies of one generated FLAC file, tags them, writes
 * playlists as text, and lets MediaLibrary index the folder into an SQLite file. Files added or
 * removed reach the index with rescan(), so song() and the model's lists show them only after
 * that. The ID setters bypass the library and change rows of the index through a connection of
 * their own. The free functions at the end turn the model's lists into text and find entries by
 * it, so that tests can name rows by title.
 */
#include "MusicFolder.h"

#include <fstream>
#include <stdexcept>

#include <sqlite3.h>

#include "SongMaker.h"

namespace fs = std::filesystem;
using platform::media::MediaItemPtr;
using platform::media::MediaLibrary;
using platform::media::MediaProperty;
using platform::media::MediaPropertyPredicate;
using platform::media::MediaQuery;

namespace orbel::test {

// Both paths are built from mHome, which must stay declared before them. The template lies beside
// the Music folder, not in it, so a scan does not index it as a song.
MusicFolder::MusicFolder() : mMusic(mHome.path() / "Music"), mTemplate(mHome.path() / "template.flac") {
    fs::create_directories(mMusic);
    makeSong(mTemplate, {SongFormat::Flac, 0.2});
    mLibrary = std::make_unique<MediaLibrary>(mMusic, mHome.path() / "index.sqlite");
}

// Members go in reverse order of declaration: the library is destroyed first, then the temporary
// folder that holds its index.
MusicFolder::~MusicFolder() = default;

fs::path MusicFolder::fileOf(std::string const& title) const { return mMusic / (title + ".flac"); }

// The title is the file name, so a second song of the same title makes copy_file throw instead of
// replacing the first.
void MusicFolder::addSong(TestSong const& song) {
    fs::path const file = fileOf(song.title);
    fs::copy_file(mTemplate, file);
    tagSong(file, {song.title, song.artist, song.album, song.genre, song.track});
    if (!song.albumArtist.empty()) {
        tagAlbumArtist(file, song.albumArtist);
    }
}

// Entries are bare file names, relative to the folder that also holds the playlist. Titles are not
// checked, so one without a song is written all the same.
void MusicFolder::addPlaylist(std::string const& name, std::vector<std::string> const& titles) {
    std::string text = "#EXTM3U\n";
    for (auto const& title : titles) {
        text += title + ".flac\n";
    }
    writeBytes(mMusic / (name + ".m3u"), text);
}

void MusicFolder::removeSong(std::string const& title) { fs::remove(fileOf(title)); }

// Blocks until the scan is done, so the caller can query the new state right away.
MediaLibrary& MusicFolder::rescan() {
    if (!mLibrary->beginScan()) {
        throw std::runtime_error("a scan is running");
    }
    mLibrary->waitForScan();
    return *mLibrary;
}

MediaItemPtr MusicFolder::song(std::string const& title) const {
    MediaQuery query(*mLibrary);
    query.addFilterPredicate(MediaPropertyPredicate::predicateWithValue(title, MediaProperty::Title));
    auto const items = query.items();
    // None and several are both errors: tests rely on a title naming one song. A song added but
    // not yet scanned fails here too.
    if (items.size() != 1) {
        throw std::runtime_error("no one song titled " + title);
    }
    return items.front();
}

void MusicFolder::execute(std::string const& sql, std::int64_t first, std::int64_t second) {
    sqlite3* db = nullptr;
    if (sqlite3_open((mHome.path() / "index.sqlite").c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the index");
    }
    // The library has the same file in use, so a locked database is waited for, up to ten seconds,
    // before the statement fails.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, first);
        sqlite3_bind_int64(statement, 2, second);
        rc = sqlite3_step(statement);
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while one is
    // open. The result is checked after both, so the throw leaks neither.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // An UPDATE ends with SQLITE_DONE even if it matched no row, so an unknown ID is not reported.
    if (rc != SQLITE_DONE) {
        throw std::runtime_error("cannot run " + sql);
    }
}

void MusicFolder::setSongID(std::string const& title, std::uint64_t persistentID) {
    // SQLite integers are signed, so an ID of 2^63 or more is stored as a negative number with the
    // same bits.
    auto const newID = static_cast<std::int64_t>(persistentID);
    auto const oldID = static_cast<std::int64_t>(song(title)->persistentID);
    execute("UPDATE songs SET id = ?1 WHERE id = ?2", newID, oldID);
    // Playlist entries refer to songs by ID and must follow, or the song would drop out of its
    // playlists.
    execute("UPDATE playlist_entries SET song_id = ?1 WHERE song_id = ?2", newID, oldID);
}

void MusicFolder::setPlaylistID(std::uint64_t oldID, std::uint64_t persistentID) {
    auto const newID = static_cast<std::int64_t>(persistentID);
    execute("UPDATE playlists SET id = ?1 WHERE id = ?2", newID, static_cast<std::int64_t>(oldID));
    execute("UPDATE playlist_entries SET playlist_id = ?1 WHERE playlist_id = ?2", newID,
            static_cast<std::int64_t>(oldID));
}

void addStandardSongs(MusicFolder& folder) {
    folder.addSong({"Alpha", "Solo", "Only", "Solo", "House", 1});
    folder.addSong({"Beta", "Solo", "Only", "Solo", "House", 2});
    // Gamma is track 1 and Delta track 2, the reverse of their title order, so rows show which of
    // the two orders a list uses.
    folder.addSong({"Gamma", "Duo", "First", "Duo", "House", 1});
    folder.addSong({"Delta", "Duo", "First", "Duo", "House", 2});
    folder.addSong({"Epsilon", "Duo", "Second", "Duo", "Techno", 1});
    folder.addSong({"Zeta", "Duo", "Hits", "Duo", "House", 1});
    folder.addSong({"Eta", "Other", "Hits", "Other", "Techno", 1});
    folder.addSong({"Theta", "", "", "", "", 0});
    folder.addPlaylist("Warm up", {"Eta", "Alpha", "Delta"});
    folder.addPlaylist("Peak", {"Beta"});
    folder.rescan();
}

std::string describe(MediaListEntry const& entry) {
    if (auto const song = songOf(entry)) {
        return song->title;
    }
    std::string text;
    // A playlist entry also yields a collection, so its songs follow the name: "Warm
    // up:Eta+Alpha+Delta". An entry without a collection ends with the text so far.
    if (auto const playlist = playlistOf(entry)) {
        text = playlist->name() + ":";
    }
    auto const collection = collectionOf(entry);
    for (std::size_t i = 0; collection && i < collection->count(); ++i) {
        text += (i == 0 ? "" : "+") + collection->items()[i]->title;
    }
    return text;
}

std::vector<std::string> describe(MediaList const& list) {
    std::vector<std::string> rows;
    for (auto const& entry : list) {
        rows.push_back(describe(entry));
    }
    return rows;
}

// Returns the first match in list order; "Delta" finds the album row "Gamma+Delta". The pointer
// goes into the list and is valid only as long as the list is.
MediaListEntry const* findEntry(MediaList const& list, std::string const& text) {
    for (auto const& entry : list) {
        if (auto const playlist = playlistOf(entry); playlist && playlist->name() == text) {
            return &entry;
        }
        if (auto const song = songOf(entry); song && song->title == text) {
            return &entry;
        }
        if (auto const collection = collectionOf(entry)) {
            for (auto const& item : collection->items()) {
                if (item->title == text) {
                    return &entry;
                }
            }
        }
    }
    return nullptr;
}

MediaItemPtr representative(MediaList const& list, std::string const& text) {
    MediaListEntry const* entry = findEntry(list, text);
    if (entry == nullptr) {
        return nullptr;
    }
    if (auto const song = songOf(*entry)) {
        return song;
    }
    // For a collection this is the item standing for the whole row, which may be another song than
    // the one searched for.
    return collectionOf(*entry)->representativeItem();
}

}  // namespace orbel::test
