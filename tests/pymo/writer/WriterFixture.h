#pragma once
// Helpers shared by the writer tests: a fresh folder, file bytes, signals.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace writer_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (fs::path(::testing::TempDir()) / "pymo_writer_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
        mPath = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    fs::path const& path() const { return mPath; }
    fs::path operator/(char const* leaf) const { return mPath / leaf; }

private:
    fs::path mPath;
};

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

// A file size limit in place of a full disk: writes past it fail with EFBIG.
class SmallDisk {
public:
    explicit SmallDisk(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &mOldAction);
        getrlimit(RLIMIT_FSIZE, &mSaved);
        rlimit small = mSaved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallDisk() {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        sigaction(SIGXFSZ, &mOldAction, nullptr);
    }
    SmallDisk(SmallDisk const&) = delete;
    SmallDisk& operator=(SmallDisk const&) = delete;

private:
    rlimit mSaved{};
    struct sigaction mOldAction {};
};

}  // namespace writer_test
