#pragma once
// Songs with a beat for the tempo, loop and cue tests: a click on every beat
// over a steady tone, written as 16-bit stereo WAV at 44100 Hz. The tone
// tells two songs apart in a recording.

#include <filesystem>

namespace model_test {

struct BeatSong {
    double seconds = 10.0;
    double bpm = 120.0;
    double toneHz = 220.0;
};

// Throws when the file cannot be written.
void writeBeatSong(const std::filesystem::path& path, const BeatSong& song);

}  // namespace model_test
