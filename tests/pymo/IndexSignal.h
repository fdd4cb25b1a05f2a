#pragma once
// Sources whose samples tell their frame: left = frame + 1, right = -(frame + 1),
// exact in float up to 2^24 frames, so any misplaced or stale sample shows.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/decoder/AudioEncoder.h"
#include "pymo/AudioFile.h"

namespace orbel::test {

inline float IndexValue(unsigned long long frame) { return static_cast<float>(frame + 1); }

// A float WAV file of that many index frames.
inline std::string WriteIndexWav(std::filesystem::path const& path, unsigned long long frames) {
    std::vector<float> s(static_cast<std::size_t>(frames) * 2);
    for (unsigned long long i = 0; i < frames; ++i) {
        s[2 * i] = IndexValue(i);
        s[2 * i + 1] = -IndexValue(i);
    }
    return EncodeAudio(path, AudioFormat::WavF32, s, 2, 44100);
}

// An AudioFile that makes index frames without a file, and tells what the
// cache asked of it.
class IndexFile : public Pymo::AudioFile {
public:
    explicit IndexFile(unsigned long long frames) { mDuration = frames; }

    bool Read(float** out, unsigned long long start, unsigned long long frames, bool) override {
        starts.push_back(start);
        if (start == failingStart)
            return false;
        for (unsigned long long i = 0; i < frames; ++i) {
            float v = start + i < mDuration ? IndexValue(start + i) : 0.0f;
            out[0][i] = v;
            out[1][i] = -v;
        }
        return true;
    }
    unsigned long long DurationFrames() override { return mDuration; }
    void SetMaxFrames(int frames) override { maxFrames = frames; }

    std::vector<unsigned long long> starts;
    unsigned long long failingStart = ~0ull;
    int maxFrames = 0;
};

}  // namespace orbel::test
