#pragma once
// A real music library for the model's tests: songs made and tagged by the
// tests, playlists as .m3u files, indexed by MediaLibrary into SQLite.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "libraries/media/MediaLibraryModel.h"
#include "platform/media/MediaLibrary.h"
#include "support/TempFolder.h"

namespace orbel::test {

struct TestSong {
    std::string title;  // also the file's name
    std::string artist;
    std::string album;
    std::string albumArtist;
    std::string genre;
    unsigned track = 0;
};

class MusicFolder {
public:
    MusicFolder();
    ~MusicFolder();

    void addSong(TestSong const& song);
    // The songs by title, in the playlist's order.
    void addPlaylist(std::string const& name, std::vector<std::string> const& titles);
    void removeSong(std::string const& title);

    // The library, scanned again.
    platform::media::MediaLibrary& rescan();
    platform::media::MediaLibrary& library() { return *mLibrary; }

    platform::media::MediaItemPtr song(std::string const& title) const;
    // Gives the song (or playlist) another identifier in the index; rescans
    // keep it, as they keep every file's.
    void setSongID(std::string const& title, std::uint64_t persistentID);
    void setPlaylistID(std::uint64_t oldID, std::uint64_t persistentID);

    std::filesystem::path const& root() const { return mHome.path(); }

private:
    std::filesystem::path fileOf(std::string const& title) const;
    void execute(std::string const& sql, std::int64_t first, std::int64_t second);

    TempFolder mHome{"music-model"};
    std::filesystem::path mMusic;
    std::filesystem::path mTemplate;
    std::unique_ptr<platform::media::MediaLibrary> mLibrary;
};

// Solo has one album; Duo has three, two of them in House; "Hits" is an album
// of Duo and one of Other; Theta has no tags. Playlists "Warm up" (Eta,
// Alpha, Delta) and "Peak" (Beta).
void addStandardSongs(MusicFolder& folder);

// A row of a list as text: a song's title, a collection's song titles
// joined by "+", a playlist's name before them.
std::string describe(MediaListEntry const& entry);
std::vector<std::string> describe(MediaList const& list);

// The entry of the list holding that song, or of the playlist by name.
MediaListEntry const* findEntry(MediaList const& list, std::string const& text);
platform::media::MediaItemPtr representative(MediaList const& list, std::string const& text);

}  // namespace orbel::test
