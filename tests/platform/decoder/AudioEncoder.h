#pragma once
// Writes test audio files in every format the reader must take, encoded with
// the same FFmpeg libraries, so no fixture is ever downloaded.

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace orbel::test {

enum class AudioFormat { WavS16, WavF32, Aiff, Mp3, Mp3Vbr, M4a, Flac, Ogg, Opus };

struct AudioFormatInfo {
    AudioFormat format;
    char const* name;
    char const* extension;
    bool lossless;
};

std::vector<AudioFormatInfo> const& AllAudioFormats();
AudioFormatInfo const& InfoOf(AudioFormat format);

// Encodes interleaved float samples; returns "" or what went wrong.
// muxerOptions: FFmpeg's "key=value:key=value" muxer options, if any.
std::string EncodeAudio(std::filesystem::path const& path, AudioFormat format, std::vector<float> const& interleaved,
                        int channels, int rate, char const* muxerOptions = nullptr);

// Adds iTunes' gapless tag (iTunSMPB) to an .m4a file the encoder above wrote.
std::string AddGaplessTag(std::filesystem::path const& path, unsigned priming, unsigned padding,
                          unsigned long long frames);

// A deterministic music-like signal: a few tones per channel and some noise.
std::vector<float> TestSignal(int frames, int channels, int rate);

// A fresh folder under the system's temporary folder, removed on destruction.

}  // namespace orbel::test
