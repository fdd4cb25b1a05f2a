#pragma once
// Helpers shared by the writer tests: a fresh folder, file bytes, signals.

#include <gtest/gtest.h>

#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>
#include <vector>

namespace writer_test {

using orbel::test::TempFolder;

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> ReadBytes(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t Le32(std::vector<std::uint8_t> const& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline std::int16_t SampleAt(std::vector<std::uint8_t> const& b, std::size_t frame, int channel) {
    std::size_t const at = 44 + 4 * frame + 2 * static_cast<std::size_t>(channel);
    return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}

// Two channels of distinct tones, so swapped, torn or shifted blocks show.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(std::size_t frames, double leftHz = 441.0, double rightHz = 1003.0, std::size_t offset = 0)
        : left(frames), right(frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            double const t = static_cast<double>(i + offset) / 44100.0;
            left[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * leftHz * t));
            right[i] = static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * rightHz * t));
        }
    }
    // Channel pointers from frame `at` on.
    struct Ptrs {
        float* p[2];
        operator float**() { return p; }
    };
    Ptrs At(std::size_t at) { return Ptrs{{left.data() + at, right.data() + at}}; }
};

using orbel::test::SmallDisk;

// Frame numbers carried by the samples themselves, exact through the 16-bit
// conversion: the left sample holds n mod 65535, the right n / 65535.
inline float CounterSample(std::uint64_t v) {
    double const s = static_cast<double>(static_cast<std::int64_t>(v % 65535) - 32767);
    // Half a step away from zero, so the truncation lands on s.
    return static_cast<float>((s + (s > 0 ? 0.5 : s < 0 ? -0.5 : 0.0)) / 32767.0);
}
inline void FillCounter(float* left, float* right, std::uint64_t first, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = CounterSample(first + i);
        right[i] = CounterSample((first + i) / 65535);
    }
}
inline std::uint64_t CounterAt(std::vector<std::uint8_t> const& wav, std::size_t frame) {
    auto const low = static_cast<std::uint64_t>(SampleAt(wav, frame, 0) + 32767);
    auto const high = static_cast<std::uint64_t>(SampleAt(wav, frame, 1) + 32767);
    return high * 65535 + low;
}

// A named pipe in place of a recording file, so a test decides how fast the
// writer thread's writes go through.
class Fifo {
public:
    explicit Fifo(fs::path path) : mPath(std::move(path)) {
        if (mkfifo(mPath.c_str(), 0600) != 0)
            ADD_FAILURE() << "mkfifo";
        // Opened for reading first, so the writer's open does not wait for us.
        mFd = open(mPath.c_str(), O_RDONLY | O_NONBLOCK);
        fcntl(mFd, F_SETFL, fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
    }
    ~Fifo() {
        if (mReader.joinable())
            mReader.join();
        if (mFd >= 0)
            close(mFd);
    }
    fs::path const& path() const { return mPath; }

    // Reads until the writer closes; once the file is open. Each read takes at
    // most 64 KiB and is followed by a pause while Slow() is true.
    void StartReading(std::chrono::microseconds pause = {}) {
        mPause = pause;
        mReader = std::thread([this] {
            std::vector<std::uint8_t> chunk(64 * 1024);
            for (;;) {
                ssize_t const n = read(mFd, chunk.data(), chunk.size());
                if (n <= 0)
                    break;
                mBytes.insert(mBytes.end(), chunk.begin(), chunk.begin() + n);
                if (mSlow.load())
                    std::this_thread::sleep_for(mPause);
            }
        });
    }
    void SetSlow(bool slow) { mSlow.store(slow); }
    // Everything read, once the writer has closed.
    std::vector<std::uint8_t> const& Finish() {
        if (mReader.joinable())
            mReader.join();
        return mBytes;
    }

private:
    fs::path mPath;
    int mFd = -1;
    std::thread mReader;
    std::chrono::microseconds mPause{};
    std::atomic<bool> mSlow{true};
    std::vector<std::uint8_t> mBytes;
};

}  // namespace writer_test
