#pragma once
// The SQLite index behind the music library: one connection per thread.
// Every value reaches SQL through a bound parameter.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/MediaItem.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::media::detail {

class Statement {
public:
    Statement(sqlite3* db, char const* sql);
    ~Statement();
    Statement(Statement const&) = delete;
    Statement& operator=(Statement const&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string const& value);
    bool step();  // true while a row is there
    void run();   // steps to the end
    void reset();

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;

private:
    sqlite3* mDb;
    sqlite3_stmt* mStatement = nullptr;
};

struct SongRecord {
    MediaItem item;
    std::string path;
    std::int64_t modified = 0;
    std::int64_t size = 0;
};

struct FileStamp {
    std::uint64_t id = 0;
    std::int64_t modified = 0;
    std::int64_t size = 0;
};

class Index {
public:
    explicit Index(std::filesystem::path const& file);
    ~Index();
    Index(Index const&) = delete;
    Index& operator=(Index const&) = delete;

    sqlite3* db() const { return mDb; }
    void exec(char const* sql);

    std::map<std::string, FileStamp> songStamps();
    // Keeps the id of a known path; a new path gets a fresh random id.
    std::uint64_t putSong(SongRecord const& record);
    void removeSong(std::string const& path);

    std::map<std::string, std::uint64_t> playlistIds();
    void putPlaylist(std::string const& path, std::string const& name, std::vector<std::uint64_t> const& songs);
    void removePlaylist(std::string const& path);

private:
    std::uint64_t freshId(char const* table);

    sqlite3* mDb = nullptr;
};

// The columns of a song row, in the order itemFromRow reads them.
extern char const* const kSongColumns;
MediaItemPtr itemFromRow(Statement const& statement, int first = 0);

}  // namespace platform::media::detail
