/*
 * Synthesises a song in memory behind a 44-byte WAV header, then writes it out in one go. The
 * header states the data size, so the frame count is fixed first, and put() stores each number in
 * little-endian order.
 */
#include "model/support/BeatSongs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>

namespace model_test {

namespace {

void put(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void writeBeatSong(const std::filesystem::path& path, const BeatSong& song) {
    const auto frames = static_cast<std::uint32_t>(song.seconds * 44100.0);
    const double period = 44100.0 * 60.0 / song.bpm;
    std::string wav = "RIFF";
    // Counts what follows this field: 36 header bytes plus 4 per stereo frame, so 10 seconds
    // (441000 frames) give 1764036.
    put(wav, 36 + frames * 4, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, 2, 2);
    put(wav, 44100, 4);
    put(wav, 44100 * 4, 4);
    put(wav, 4, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, frames * 4, 4);
    wav.reserve(wav.size() + frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = i;
        const double sinceBeat = std::fmod(t, period);
        double v = 0.2 * std::sin(2.0 * std::numbers::pi * song.toneHz * t / 44100.0);
        // At 120 bpm a beat comes every 22050 frames. The click has decayed to about a thousandth
        // when it is cut off, and its peak plus the tone, 0.7 + 0.2, stays below the clamp.
        if (sinceBeat < 2000.0)
            v += 0.7 * std::exp(-sinceBeat / 300.0) * std::sin(2.0 * std::numbers::pi * 60.0 * t / 44100.0);
        const auto q = static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767.0));
        put(wav, static_cast<std::uint16_t>(q), 2);
        put(wav, static_cast<std::uint16_t>(q), 2);
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace model_test
