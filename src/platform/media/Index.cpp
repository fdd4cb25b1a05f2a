/*
 * Stores the music library in an SQLite database: songs, playlists and the ordered entries that
 * link them. A small statement wrapper prepares, binds and steps the SQL, turning SQLite errors
 * into exceptions, and the index builds its queries on it. Songs and playlists are found by path
 * but keep a random 64-bit id, which survives updates so that references stay valid. Songs have to
 * be stored before a playlist that names them, because foreign keys are enforced. Removal relies
 * on cascades to clear the dependent entries.
 */
#include "platform/media/Index.h"

#include <random>
#include <stdexcept>

#include <sqlite3.h>

#include "platform/export/FileUrl.h"

namespace platform::media::detail {
namespace {

// Runs at each opening, so every statement has to tolerate objects that already exist. Entries are
// keyed by playlist and position, not by song, so one song can appear several times in a playlist.
constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS songs(
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    modified INTEGER NOT NULL,
    size INTEGER NOT NULL,
    title TEXT NOT NULL,
    artist TEXT NOT NULL,
    album TEXT NOT NULL,
    album_artist TEXT NOT NULL,
    genre TEXT NOT NULL,
    artist_id INTEGER NOT NULL,
    album_id INTEGER NOT NULL,
    genre_id INTEGER NOT NULL,
    track INTEGER NOT NULL,
    disc INTEGER NOT NULL,
    duration REAL NOT NULL,
    bpm INTEGER NOT NULL,
    protected INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS songs_artist ON songs(artist_id);
CREATE INDEX IF NOT EXISTS songs_album ON songs(album_id);
CREATE INDEX IF NOT EXISTS songs_genre ON songs(genre_id);
CREATE TABLE IF NOT EXISTS playlists(
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS playlist_entries(
    playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    PRIMARY KEY(playlist_id, position));
)sql";

// Row and done are normal results of a step, not errors. The message belongs to the connection's
// latest call, so this has to run before another call on the same connection.
void check(sqlite3* db, int rc, char const* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
}

}  // namespace

// The order is a contract with itemFromRow, which reads these 15 columns by offset 0 to 14; a
// change here needs the same change there.
char const* const kSongColumns =
    "songs.id, songs.path, songs.title, songs.artist, songs.album, songs.album_artist, songs.genre, songs.artist_id, "
    "songs.album_id, songs.genre_id, songs.track, songs.disc, songs.duration, songs.bpm, songs.protected";

// The song columns start at column first, which leaves room for others ahead of them: with first =
// 2 the title is read from column 4.
MediaItemPtr itemFromRow(Statement const& row, int first) {
    auto item = std::make_shared<MediaItem>();
    // Ids are unsigned in memory but signed in SQLite. The casts keep all 64 bits, so an id with
    // its top bit set is stored as a negative number and comes back unchanged.
    item->persistentID = static_cast<std::uint64_t>(row.integer(first));
    item->hasProtectedContent = row.integer(first + 14) != 0;
    // A protected song gets no URL, although its path is in the row.
    if (!item->hasProtectedContent) {
        item->assetURL = exporting::fileUrlFromPath(row.text(first + 1));
    }
    item->title = row.text(first + 2);
    item->artist = row.text(first + 3);
    item->albumTitle = row.text(first + 4);
    item->albumArtist = row.text(first + 5);
    item->genre = row.text(first + 6);
    item->artistPersistentID = static_cast<std::uint64_t>(row.integer(first + 7));
    item->albumPersistentID = static_cast<std::uint64_t>(row.integer(first + 8));
    item->genrePersistentID = static_cast<std::uint64_t>(row.integer(first + 9));
    item->albumTrackNumber = static_cast<unsigned>(row.integer(first + 10));
    item->discNumber = static_cast<unsigned>(row.integer(first + 11));
    item->playbackDuration = row.real(first + 12);
    item->beatsPerMinute = static_cast<unsigned>(row.integer(first + 13));
    return item;
}

// The -1 makes SQLite read the text up to its terminating null. On failure it leaves the statement
// null, so nothing needs finalizing when check throws.
Statement::Statement(sqlite3* db, char const* sql) : mDb(db) {
    check(db, sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr), "prepare");
}

Statement::~Statement() { sqlite3_finalize(mStatement); }

Statement& Statement::bind(int index, std::int64_t value) {
    check(mDb, sqlite3_bind_int64(mStatement, index, value), "bind");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(mDb, sqlite3_bind_double(mStatement, index, value), "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string const& value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may change or vanish before
    // the statement runs. The explicit length keeps embedded null characters.
    check(mDb, sqlite3_bind_text(mStatement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

// True means a row is ready for the column readers, false that the statement has finished. The
// row's values last until the next step or reset.
bool Statement::step() {
    int const rc = sqlite3_step(mStatement);
    check(mDb, rc, "step");
    return rc == SQLITE_ROW;
}

// Steps to completion and discards rows; meant for writes.
void Statement::run() {
    while (step()) {
    }
}

// A statement that has been stepped has to be reset before it can be bound again. Bindings survive
// a reset, so they are cleared separately and no value leaks into the next run.
void Statement::reset() {
    sqlite3_reset(mStatement);
    sqlite3_clear_bindings(mStatement);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(mStatement, column); }

double Statement::real(int column) const { return sqlite3_column_double(mStatement, column); }

std::string Statement::text(int column) const {
    // The text is fetched before its length, so that sqlite3_column_bytes reports the size of the
    // UTF-8 form. SQL NULL reads as an empty string.
    auto const* bytes = reinterpret_cast<char const*>(sqlite3_column_text(mStatement, column));
    return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(mStatement, column)))
                            : std::string();
}

// NOMUTEX drops SQLite's lock on the connection, so one Index must not be used by two threads at
// once; each thread needs its own.
Index::Index(std::filesystem::path const& file) {
    int const rc =
        sqlite3_open_v2(file.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a connection, which has to be closed. The message
        // lives in it and is therefore copied first.
        std::string const text = mDb != nullptr ? sqlite3_errmsg(mDb) : "out of memory";
        sqlite3_close(mDb);
        throw std::runtime_error("cannot open the music index " + file.string() + ": " + text);
    }
    // The destructor does not run if the constructor throws, so the connection is closed here
    // before the error travels on.
    try {
        // The scanner writes while the main thread reads: readers never wait.
        sqlite3_busy_timeout(mDb, 10000);
        exec("PRAGMA journal_mode=WAL");
        // SQLite keeps this setting per connection. Without it the ON DELETE CASCADE rules in the
        // schema could be ignored and entries would outlive their songs.
        exec("PRAGMA foreign_keys=ON");
        exec(kSchema);
    } catch (...) {
        sqlite3_close(mDb);
        throw;
    }
}

Index::~Index() { sqlite3_close(mDb); }

void Index::exec(char const* sql) {
    char* message = nullptr;
    int const rc = sqlite3_exec(mDb, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // Copied into a string before the buffer is freed, since the exception still needs it.
        std::string const text = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw std::runtime_error("music index: " + text);
    }
}

// Keyed by path, which the table keeps unique, so no row overwrites another.
std::map<std::string, FileStamp> Index::songStamps() {
    std::map<std::string, FileStamp> stamps;
    Statement select(mDb, "SELECT path, id, modified, size FROM songs");
    while (select.step()) {
        stamps[select.text(0)] = {static_cast<std::uint64_t>(select.integer(1)), select.integer(2), select.integer(3)};
    }
    return stamps;
}

// Draws random ids until one is not taken in the table. The table name is joined into the SQL
// because SQLite cannot bind identifiers, so it must be a plain table name, as the literals passed
// below are.
std::uint64_t Index::freshId(char const* table) {
    // Two draws from random_device fill the low and high halves of the seed; each thread has a
    // generator of its own.
    static thread_local std::mt19937_64 random{std::random_device{}() ^ (std::uint64_t{std::random_device{}()} << 32)};
    std::string const sql = std::string("SELECT 1 FROM ") + table + " WHERE id = ?1";
    Statement exists(mDb, sql.c_str());
    for (;;) {
        std::uint64_t const id = random();
        // Zero is never handed out as an id.
        if (id == 0) {
            continue;
        }
        exists.reset();
        exists.bind(1, static_cast<std::int64_t>(id));
        if (!exists.step()) {
            return id;
        }
    }
}

std::uint64_t Index::putSong(SongRecord const& record) {
    MediaItem const& item = record.item;
    std::uint64_t id = 0;
    {
        Statement known(mDb, "SELECT id FROM songs WHERE path = ?1");
        known.bind(1, record.path);
        // A known path keeps its id, so playlist entries and ids held elsewhere still match after
        // a rescan. The enclosing block finalizes the lookup before the write starts.
        id = known.step() ? static_cast<std::uint64_t>(known.integer(0)) : freshId("songs");
    }
    // Updates in place on a known id. Replacing the row would delete it first, and the cascade
    // would take the song out of its playlists. Numbered parameters such as ?3 appear in both
    // halves but are bound once.
    Statement put(mDb,
                  "INSERT INTO songs(id, path, modified, size, title, artist, album, album_artist, genre, artist_id, "
                  "album_id, genre_id, "
                  "track, disc, duration, bpm, protected) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                  "?13, ?14, ?15, ?16, ?17) "
                  "ON CONFLICT(id) DO UPDATE SET modified = ?3, size = ?4, title = ?5, artist = ?6, album = ?7, "
                  "album_artist = ?8, "
                  "genre = ?9, artist_id = ?10, album_id = ?11, genre_id = ?12, track = ?13, disc = ?14, duration = "
                  "?15, bpm = ?16, "
                  "protected = ?17");
    put.bind(1, static_cast<std::int64_t>(id))
        .bind(2, record.path)
        .bind(3, record.modified)
        .bind(4, record.size)
        .bind(5, item.title)
        .bind(6, item.artist)
        .bind(7, item.albumTitle)
        .bind(8, item.albumArtist)
        .bind(9, item.genre)
        .bind(10, static_cast<std::int64_t>(item.artistPersistentID))
        .bind(11, static_cast<std::int64_t>(item.albumPersistentID))
        .bind(12, static_cast<std::int64_t>(item.genrePersistentID))
        .bind(13, static_cast<std::int64_t>(item.albumTrackNumber))
        .bind(14, static_cast<std::int64_t>(item.discNumber))
        .bind(15, item.playbackDuration)
        .bind(16, static_cast<std::int64_t>(item.beatsPerMinute))
        .bind(17, static_cast<std::int64_t>(item.hasProtectedContent ? 1 : 0));
    put.run();
    return id;
}

// Playlist entries of the song go with it by cascade and leave gaps: positions 0, 1, 2 become 0,
// 2, which keeps the order. An unknown path deletes nothing.
void Index::removeSong(std::string const& path) {
    Statement remove(mDb, "DELETE FROM songs WHERE path = ?1");
    remove.bind(1, path).run();
}

std::map<std::string, std::uint64_t> Index::playlistIds() {
    std::map<std::string, std::uint64_t> ids;
    Statement select(mDb, "SELECT path, id FROM playlists");
    while (select.step()) {
        ids[select.text(0)] = static_cast<std::uint64_t>(select.integer(1));
    }
    return ids;
}

// Replaces the name and the whole entry list of the playlist at path. Each id in songs has to
// exist in the songs table, or the foreign key makes the insert throw.
void Index::putPlaylist(std::string const& path, std::string const& name, std::vector<std::uint64_t> const& songs) {
    std::uint64_t id = 0;
    {
        Statement known(mDb, "SELECT id FROM playlists WHERE path = ?1");
        known.bind(1, path);
        id = known.step() ? static_cast<std::uint64_t>(known.integer(0)) : freshId("playlists");
    }
    Statement put(mDb,
                  "INSERT INTO playlists(id, path, name) VALUES(?1, ?2, ?3) ON CONFLICT(id) DO UPDATE SET name = ?3");
    put.bind(1, static_cast<std::int64_t>(id)).bind(2, path).bind(3, name).run();
    // The old entries have to go first, since the new ones count from 0 again and would collide on
    // the primary key.
    Statement clear(mDb, "DELETE FROM playlist_entries WHERE playlist_id = ?1");
    clear.bind(1, static_cast<std::int64_t>(id)).run();
    Statement entry(mDb, "INSERT INTO playlist_entries(playlist_id, position, song_id) VALUES(?1, ?2, ?3)");
    std::int64_t position = 0;
    // Positions follow the order of the vector, and repeats are kept: songs 7, 9, 7 become
    // positions 0, 1, 2. An empty vector leaves the playlist without entries.
    for (std::uint64_t song : songs) {
        entry.reset();
        entry.bind(1, static_cast<std::int64_t>(id)).bind(2, position++).bind(3, static_cast<std::int64_t>(song)).run();
    }
}

// Its entries go by cascade, while the songs themselves stay.
void Index::removePlaylist(std::string const& path) {
    Statement remove(mDb, "DELETE FROM playlists WHERE path = ?1");
    remove.bind(1, path).run();
}

}  // namespace platform::media::detail
