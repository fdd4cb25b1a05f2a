// Synthesises the metronome's stick click: a short burst of noise into a few
// damped wooden resonances, written as a 44100 Hz 16-bit stereo WAV file.
//
//   make_click <output.wav>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kFrames = kSampleRate * 60 / 1000;  // 60 ms
constexpr double kPeak = 0.7;                     // about -3 dBFS

struct Mode {
    double hz;
    double decaySeconds;  // time for the mode to fall by 1/e
    double gain;
};

// Two sticks struck together ring high and die fast.
constexpr std::array<Mode, 4> kModes = {{
    {910.0, 0.012, 0.35},
    {2480.0, 0.009, 1.0},
    {3870.0, 0.006, 0.6},
    {6150.0, 0.003, 0.3},
}};

std::vector<double> Synthesise() {
    std::vector<double> out(kFrames, 0.0);
    // A fixed generator keeps the file the same on every build.
    std::uint32_t seed = 0x2545F491u;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 23) - 1.0;
    };
    int const burst = kSampleRate * 2 / 1000;
    for (int i = 0; i < kFrames; ++i) {
        double const t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (Mode const& m : kModes)
            v += m.gain * std::exp(-t / m.decaySeconds) * std::sin(2.0 * std::numbers::pi * m.hz * t);
        if (i < burst)
            v += 0.5 * noise() * (1.0 - static_cast<double>(i) / burst);
        out[i] = v;
    }
    // Half a millisecond of fade-in takes the step off the attack.
    int const attack = kSampleRate / 2000;
    for (int i = 0; i < attack; ++i)
        out[i] *= static_cast<double>(i) / attack;
    double peak = 0.0;
    for (double v : out)
        peak = std::max(peak, std::abs(v));
    for (double& v : out)
        v *= kPeak / peak;
    // End exactly at silence.
    int const release = kSampleRate * 5 / 1000;
    for (int i = 0; i < release; ++i)
        out[kFrames - 1 - i] *= static_cast<double>(i) / release;
    return out;
}

void PutLE(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Wav(std::vector<double> const& mono) {
    constexpr int kChannels = 2;
    constexpr int kBytesPerSample = 2;
    std::uint32_t const dataBytes = static_cast<std::uint32_t>(mono.size() * kChannels * kBytesPerSample);
    std::string bytes = "RIFF";
    PutLE(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    PutLE(bytes, 16, 4);
    PutLE(bytes, 1, 2);  // PCM
    PutLE(bytes, kChannels, 2);
    PutLE(bytes, kSampleRate, 4);
    PutLE(bytes, kSampleRate * kChannels * kBytesPerSample, 4);
    PutLE(bytes, kChannels * kBytesPerSample, 2);
    PutLE(bytes, 8 * kBytesPerSample, 2);
    bytes += "data";
    PutLE(bytes, dataBytes, 4);
    for (double v : mono) {
        auto const s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        for (int c = 0; c < kChannels; ++c)
            PutLE(bytes, static_cast<std::uint16_t>(s), 2);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }
    std::string const path = argv[1];
    std::string const temporary = path + ".part";
    std::string const bytes = Wav(Synthesise());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
