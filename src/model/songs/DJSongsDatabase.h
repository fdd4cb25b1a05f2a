#pragma once
// The song database: one record file per music-library song in songsData/
// of the private folder, beside its waveform and beat files, a cache of every
// song's tempo for the library browser, and a zip backup of the whole folder
// in Documents. Main thread only.

#include "model/songs/DJSong.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::media {
struct MediaItem;
}

class DJSongsDatabase {
public:
    using Lookup = std::map<std::string, float>;

    // Creates the songs folder and reads the tempo cache.
    DJSongsDatabase();
    // Writes the tempo cache when it has unsaved entries.
    ~DJSongsDatabase();
    DJSongsDatabase(const DJSongsDatabase&) = delete;
    DJSongsDatabase& operator=(const DJSongsDatabase&) = delete;

    // Paths are text; a folder's ends with "/".
    static std::string songsDataPath();
    static std::string pathInSongsData(std::string_view name);
    static void createSongsDataFolder();
    static std::string pathForSongDataForIdentifier(std::string_view identifier);
    static std::string identifierFromItem(const platform::media::MediaItem& item);
    static std::string pathForSuffixForItem(std::string_view suffix, const platform::media::MediaItem& item);
    static std::string pathForWaveformDataForItem(const platform::media::MediaItem& item);
    static std::string pathForBeatsAndBpmDataForItem(const platform::media::MediaItem& item);
    std::string dbPath() const;
    std::string backupZipPath() const;

    // Identifier (decimal) to tempo in BPM; 0 for a song with no record or no tempo yet.
    const Lookup& lookup() const { return mLookup; }
    void setLookup(Lookup lookup) { mLookup = std::move(lookup); }
    bool saveLookupPending() const { return mSaveLookupPending; }
    void setSaveLookupPending(bool pending) { mSaveLookupPending = pending; }

    // Replaces the cache with songsBpm.plist when it reads as a dictionary.
    void load();
    void save();
    void flush();
    void markForSaveBpm() { mSaveLookupPending = true; }

    std::shared_ptr<DJSong> getSongByMediaItem(const platform::media::MediaItem& item);
    std::shared_ptr<DJSong> findSongByMediaItem(const platform::media::MediaItem& item);
    // Finds the record or makes and writes a new one with four unset cues.
    // An identifier that is not 1 to 20 digits gets a new record that is never written.
    std::shared_ptr<DJSong> getElement(std::string_view identifier);
    // Null when there is no readable record of exactly this identifier.
    std::shared_ptr<DJSong> findElement(std::string_view identifier);
    // Writes the record and caches its tempo (without marking the cache).
    void saveSongElement(const DJSong& song);
    // 0 without an item; a song with no record is cached as 0.
    float songBpmForMediaItem(const platform::media::MediaItem* item);

    // The backup is replaced only by a complete new one; false keeps the old.
    bool backupZipCreate();
    // All or nothing: false leaves the songs folder and the cache as they were.
    bool backupZipRestore();
    bool backupZipExists() const;

private:
    Lookup mLookup;
    bool mSaveLookupPending = false;
};
