#pragma once
// Songs made by the tests: a sine tone encoded with libavcodec, then tagged
// with TagLib, so no fixture is ever downloaded.

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"

namespace orbel::test {

enum class SongFormat { Mp3, M4a, Flac, Ogg, Opus, Wav, Aiff };

struct SongShape {
    SongFormat format = SongFormat::Flac;
    double seconds = 1.0;
    int channels = 2;
    double frequency = 440.0;
};

struct SongTags {
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    unsigned track = 0;
};

// The usual extension of the format, without the dot.
std::string extensionOf(SongFormat format);

// Encodes the tone; throws std::runtime_error when it cannot.
void makeSong(std::filesystem::path const& path, SongShape const& shape);

// Writes the tags through TagLib; throws when the file cannot be tagged.
void tagSong(std::filesystem::path const& path, SongTags const& tags);

// Sets the album artist, which keeps albums of the same title apart.
void tagAlbumArtist(std::filesystem::path const& path, std::string const& albumArtist);

// Turns an M4A song into the stand-in of a protected store purchase: its
// sample entry becomes "drms", as such files carry.
void protectSong(std::filesystem::path const& path);

// Embeds the bytes as the front cover picture (MP3, M4A and FLAC songs);
// throws when the file cannot take one.
void pictureSong(std::filesystem::path const& path, std::string const& picture);

void writeBytes(std::filesystem::path const& path, std::string const& bytes);
std::string readBytes(std::filesystem::path const& path);

// A fresh folder under the build's test folder, removed on destruction.

}  // namespace orbel::test
