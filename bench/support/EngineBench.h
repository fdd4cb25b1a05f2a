#pragma once
// What the engine benchmarks share: a device that is never started, so the
// benchmark itself drives the engine, and pad samples written directly.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/device/AudioHardware.h"

namespace orbel::bench {

class IdleHardware final : public AudioHardware {
public:
    void Setup(int, AudioHardwareDelegate*) override {}
    void Play() override {}
    void Stop() override {}
    void Unmute() override {}
    bool AudioUnitInitAndPlay() override { return false; }
    std::string getSystemInformations() override { return {}; }
    char const* GetCurrentRoute() override { return "Speaker"; }
    void CheckAtApplicationDidBecomeActive() override {}
    void SetIgnoringInterruptionListener(bool) override {}
};

// A 16-bit stereo WAV of a decaying tone.
inline void WritePad(std::filesystem::path const& path, int frames, float hz) {
    auto put = [](std::ofstream& f, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::ofstream f(path, std::ios::binary);
    std::uint32_t const data = static_cast<std::uint32_t>(frames) * 4;
    f.write("RIFF", 4);
    put(f, 36 + data, 4);
    f.write("WAVEfmt ", 8);
    put(f, 16, 4);
    put(f, 1, 2);
    put(f, 2, 2);
    put(f, 44100, 4);
    put(f, 44100 * 4, 4);
    put(f, 4, 2);
    put(f, 16, 2);
    f.write("data", 4);
    put(f, data, 4);
    for (int i = 0; i < frames; ++i) {
        double const t = i / 44100.0;
        auto const s = static_cast<std::int16_t>(12000.0 * std::exp(-t * 4.0) * std::sin(2.0 * M_PI * hz * t));
        put(f, static_cast<std::uint16_t>(s), 2);
        put(f, static_cast<std::uint16_t>(s), 2);
    }
}

}  // namespace orbel::bench
