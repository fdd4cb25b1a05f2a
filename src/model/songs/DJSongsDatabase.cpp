/*
 * Keeps each song's record in its own file and a lookup from identifier to tempo that spares
 * parsing those files again. Records go to disk at once in saveSongElement, while the lookup waits
 * in memory until save, which flush calls when the pending mark is set. Backup and restore both
 * flush first and then treat the folder as a whole, and a successful restore ends by reading the
 * lookup again.
 */
#include "model/songs/DJSongsDatabase.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/xml/NXXmlNode.h"
#include "model/songs/SongValues.h"
#include "model/songs/SongsBackup.h"
#include "platform/defaults/Value.h"
#include "platform/files/AtomicWrite.h"
#include "platform/media/MediaItem.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

constexpr std::string_view kBackupName = "SongsMetadata.bin";

std::string withoutTrailingSeparator(std::string path) {
    // "a/b//" becomes "a/b", while the root "/" stays as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

DJSongsDatabase::DJSongsDatabase() {
    createSongsDataFolder();
    load();
}

DJSongsDatabase::~DJSongsDatabase() { flush(); }

std::string DJSongsDatabase::songsDataPath() { return SomeFileManagerUtils::pathInAppPrivate("songsData/"); }

std::string DJSongsDatabase::pathInSongsData(std::string_view name) { return songsDataPath() + std::string(name); }

void DJSongsDatabase::createSongsDataFolder() { SomeFileManagerUtils::createDirectoryAtPath(songsDataPath()); }

std::string DJSongsDatabase::pathForSongDataForIdentifier(std::string_view identifier) {
    return pathInSongsData(std::string(identifier) + ".s");
}

std::string DJSongsDatabase::identifierFromItem(const platform::media::MediaItem& item) {
    return std::to_string(item.persistentID);
}

// Item 42 with suffix "w" gives the file name 42.w, beside its record 42.s.
std::string DJSongsDatabase::pathForSuffixForItem(std::string_view suffix, const platform::media::MediaItem& item) {
    return pathInSongsData(identifierFromItem(item) + "." + std::string(suffix));
}

std::string DJSongsDatabase::pathForWaveformDataForItem(const platform::media::MediaItem& item) {
    return pathForSuffixForItem("w", item);
}

std::string DJSongsDatabase::pathForBeatsAndBpmDataForItem(const platform::media::MediaItem& item) {
    return pathForSuffixForItem("b", item);
}

std::string DJSongsDatabase::dbPath() const { return pathInSongsData(songs::kTempoCacheName); }

std::string DJSongsDatabase::backupZipPath() const { return SomeFileManagerUtils::pathInAppDocuments(kBackupName); }

void DJSongsDatabase::load() {
    auto plist = platform::ReadPlistFile(dbPath());
    if (!plist || !plist->isDictionary())
        return;
    // Built aside and moved in whole, so entries absent from the file leave the cache too. Values
    // that are not numbers are skipped.
    Lookup lookup;
    for (const auto& [identifier, value] : *plist->dictionary()) {
        if (value.isReal() || value.isInteger())
            lookup[identifier] = static_cast<float>(value.toDouble());
    }
    mLookup = std::move(lookup);
}

void DJSongsDatabase::save() {
    platform::Value::Dictionary dictionary;
    for (const auto& [identifier, bpm] : mLookup)
        dictionary.emplace(identifier, platform::Value(static_cast<double>(bpm)));
    platform::WritePlistFile(dbPath(), platform::Value(std::move(dictionary)));
}

void DJSongsDatabase::flush() {
    if (!mSaveLookupPending)
        return;
    save();
    mSaveLookupPending = false;
}

std::shared_ptr<DJSong> DJSongsDatabase::getSongByMediaItem(const platform::media::MediaItem& item) {
    return getElement(identifierFromItem(item));
}

std::shared_ptr<DJSong> DJSongsDatabase::findSongByMediaItem(const platform::media::MediaItem& item) {
    return findElement(identifierFromItem(item));
}

std::shared_ptr<DJSong> DJSongsDatabase::getElement(std::string_view identifier) {
    if (auto song = findElement(identifier)) {
        // The padding is in memory only; the file gets the added cues when the song is next saved.
        song->allocateCues();
        return song;
    }
    // A record that cannot be read counts as absent, so the new one takes over its file and its
    // cached tempo becomes 0.
    auto song = std::make_shared<DJSong>();
    song->setIdentifier(std::string(identifier));
    song->allocateCues();
    saveSongElement(*song);
    return song;
}

std::shared_ptr<DJSong> DJSongsDatabase::findElement(std::string_view identifier) {
    // Checked before the identifier becomes part of a path.
    if (!songs::isSongIdentifier(identifier))
        return nullptr;
    std::ifstream in(pathForSongDataForIdentifier(identifier), std::ios::binary);
    if (!in)
        return nullptr;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    NXXmlParseError error;
    auto root = NXXmlNode::parseText(text, &error);
    if (!root || error.failed)
        return nullptr;
    // The parsed root is the parent of "el", not the element itself.
    auto element = root->namedNode("el");
    if (!element)
        return nullptr;
    auto song = std::make_shared<DJSong>();
    song->xmlLoad(*element);
    // The id inside must match the file name. A file 12.s holding id 13 counts as no record,
    // because saving that song would write to 13.s instead.
    if (song->identifier() != identifier)
        return nullptr;
    return song;
}

void DJSongsDatabase::saveSongElement(const DJSong& song) {
    // The identifier names the file, so nothing else may become one.
    if (!songs::isSongIdentifier(song.identifier()))
        return;
    // xmlSave gives only the inner text; the "el" wrapper added here is what findElement looks
    // for.
    platform::files::WriteFileAtomically(pathForSongDataForIdentifier(song.identifier()),
                                         "<el>" + song.xmlSave() + "</el>");
    // Keeps the lookup in step with the record in memory. The plist follows at the next save, so a
    // caller that needs the tempo there uses markForSaveBpm.
    mLookup[song.identifier()] = song.bpm();
}

float DJSongsDatabase::songBpmForMediaItem(const platform::media::MediaItem* item) {
    if (item == nullptr)
        return 0;
    const std::string identifier = identifierFromItem(*item);
    // A cached 0 is a hit as well, so a song with no record costs one file lookup and not one per
    // call.
    if (auto hit = mLookup.find(identifier); hit != mLookup.end())
        return hit->second;
    const float bpm = [&] {
        auto song = findElement(identifier);
        return song ? song->bpm() : 0.0f;
    }();
    mLookup[identifier] = bpm;
    markForSaveBpm();
    return bpm;
}

bool DJSongsDatabase::backupZipCreate() {
    // Writes pending tempos first so that the zip includes them.
    flush();
    // Documents is not made at start on the desktop: the first backup makes it.
    SomeFileManagerUtils::createDirectoryAtPath(SomeFileManagerUtils::appDocumentsPath());
    return songs::CreateBackup(withoutTrailingSeparator(songsDataPath()), backupZipPath());
}

bool DJSongsDatabase::backupZipRestore() {
    // Clears the pending mark before the files change. Left set, it would let a later flush write
    // the old tempos over the restored ones.
    flush();
    if (!backupZipExists())
        return false;
    createSongsDataFolder();
    if (!songs::RestoreBackup(backupZipPath(), withoutTrailingSeparator(songsDataPath())))
        return false;
    // The lookup still holds the tempos from before the restore; without this they would go on
    // being returned, and the next save would put them back on disk.
    load();
    return true;
}

bool DJSongsDatabase::backupZipExists() const {
    struct stat st {};
    // A folder of that name does not count as a backup.
    return ::stat(backupZipPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
