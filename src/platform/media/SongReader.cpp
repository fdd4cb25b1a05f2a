/*
 * Turns one media file into a library item through TagLib, and one .m3u file into a name and a
 * list of paths. readSong gathers the tags first and then derives the ids from them with textId,
 * so equal texts in different files give equal ids without a shared table. readPlaylist works line
 * by line and touches no disk beyond the playlist itself, so entries may name files that do not
 * exist. Both return nothing when the file cannot be opened, and nothing here keeps state between
 * calls.
 */
#include "platform/media/SongReader.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include "platform/export/FileUrl.h"

namespace platform::media::detail {
namespace {

std::string utf8(TagLib::String const& text) { return text.to8Bit(true); }

std::string firstProperty(TagLib::PropertyMap const& properties, char const* key) {
    auto const found = properties.find(key);
    return found == properties.end() || found->second.isEmpty() ? std::string() : utf8(found->second.front());
}

// "3", "3/12" and " 128.4 " all read as their leading whole number.
unsigned leadingNumber(std::string const& text) {
    auto const begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return 0;
    }
    unsigned value = 0;
    // Parsing stops at the first non-digit, so "3/12" gives 3. A minus sign, leading text or a
    // number too large for unsigned is an error and gives 0, the same as no tag.
    auto const [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

std::string lowerAscii(std::string text) {
    // Only the bytes A to Z change, whatever the locale, so the bytes of multi-byte UTF-8
    // characters stay whole.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

std::string trimmed(std::string line) {
    // getline removes just the newline, so a file with CRLF line ends leaves a '\r' that would
    // become part of the path.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    auto const begin = line.find_first_not_of(" \t");
    return begin == std::string::npos ? std::string() : line.substr(begin);
}

}  // namespace

bool isSongExtension(std::string const& extension) {
    static char const* const kSongs[] = {"mp3", "m4a", "m4p", "wav", "aif", "aiff", "flac", "ogg", "opus"};
    return std::find(std::begin(kSongs), std::end(kSongs), extension) != std::end(kSongs);
}

bool isPlaylistExtension(std::string const& extension) { return extension == "m3u" || extension == "m3u8"; }

std::uint64_t textId(std::string const& text) {
    if (text.empty()) {
        return 0;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : lowerAscii(text)) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    // 0 is kept for "no text", so a text that happens to hash to 0 moves to 1.
    return hash == 0 ? 1 : hash;
}

std::optional<MediaItem> readSong(std::filesystem::path const& path) {
    TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (file.isNull() || file.audioProperties() == nullptr) {
        return std::nullopt;
    }
    MediaItem item;
    // An encrypted store purchase shows no readable audio, yet it is a song
    // of the library: listed, never exported.
    if (auto const* mp4 = dynamic_cast<TagLib::MP4::File*>(file.file())) {
        // Must be set before the sample rate test below, which lets a protected file through
        // without a readable rate.
        item.hasProtectedContent = mp4->audioProperties() != nullptr && mp4->audioProperties()->isEncrypted();
    }
    if (file.audioProperties()->sampleRate() <= 0 && !item.hasProtectedContent) {
        return std::nullopt;
    }
    if (TagLib::Tag const* tag = file.tag()) {
        item.title = utf8(tag->title());
        item.artist = utf8(tag->artist());
        item.albumTitle = utf8(tag->album());
        item.genre = utf8(tag->genre());
        item.albumTrackNumber = tag->track();
    }
    // TagLib's basic Tag has no album artist, disc or tempo; these come from the property map.
    TagLib::PropertyMap const properties = file.file()->properties();
    item.albumArtist = firstProperty(properties, "ALBUMARTIST");
    item.discNumber = leadingNumber(firstProperty(properties, "DISCNUMBER"));
    item.beatsPerMinute = leadingNumber(firstProperty(properties, "BPM"));
    if (item.title.empty()) {
        item.title = path.stem().string();
    }
    item.artistPersistentID = textId(item.artist);
    item.genrePersistentID = textId(item.genre);
    // The separator keeps title "AB" with artist "C" apart from "A" with "BC". Albums of the same
    // title by different album artists get different ids.
    item.albumPersistentID = item.albumTitle.empty() ? 0 : textId(item.albumTitle + '\x1f' + item.albumArtist);
    item.playbackDuration = file.audioProperties()->lengthInMilliseconds() / 1000.0;
    return item;
}

std::optional<Playlist> readPlaylist(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Playlist playlist;
    std::filesystem::path const folder = path.parent_path();
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A byte order mark left in place would hide the '#' of the first line and turn it into an
        // entry.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            line.erase(0, 3);
        }
        first = false;
        line = trimmed(line);
        if (line.empty()) {
            continue;
        }
        if (line[0] == '#') {
            // The last such line wins; an empty one clears the name, and the file's stem is used.
            if (line.compare(0, 10, "#PLAYLIST:") == 0) {
                playlist.name = trimmed(line.substr(10));
            }
            continue;
        }
        std::filesystem::path entry;
        // Tested before the general "://" search, which would match file URLs too and drop them.
        if (line.compare(0, 7, "file://") == 0) {
            auto const file = exporting::pathFromFileUrl(line);
            if (!file) {
                continue;
            }
            entry = *file;
        } else if (line.find("://") != std::string::npos) {
            continue;  // streams are not songs of the folder
        } else {
            std::replace(line.begin(), line.end(), '\\', '/');
            entry = line;
        }
        if (entry.is_relative()) {
            entry = folder / entry;
        }
        // With the playlist in /music/lists, "../rock/a.mp3" becomes /music/rock/a.mp3, by text
        // alone and without following links.
        playlist.entries.push_back(entry.lexically_normal());
    }
    if (playlist.name.empty()) {
        playlist.name = path.stem().string();
    }
    return playlist;
}

}  // namespace platform::media::detail
