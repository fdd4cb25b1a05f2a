/*
 * Encodes known signals, opens the files with Reader and checks length, samples and seeking. Each
 * file is first read from start to end, and that result is the reference for reads made after
 * seeks. Output is taken as interleaved stereo at 44100 Hz whatever the file holds, so a frame is
 * two floats and positions count output frames. A reader is opened and given its output format
 * before anything is read.
 */
#include "platform/decoder/Reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/decoder/AudioEncoder.h"

using platform::decoder::Reader;
using namespace orbel::test;

namespace {

// The checks here don't stop the test, so null can be returned and callers must assert on it
// before use.
std::unique_ptr<Reader> OpenConfigured(std::filesystem::path const& p) {
    int status = 0;
    auto r = Reader::Open(p.c_str(), status);
    EXPECT_NE(r, nullptr) << p << " status " << status;
    if (r != nullptr) {
        EXPECT_EQ(r->SetOutputFormat(), 0);
    }
    return r;
}

// A read shorter than asked marks the end. For 133077 frames that is 44 full reads and one of
// 1077; an exact multiple of 3000 takes one more read that yields 0.
std::vector<float> ReadAll(Reader& r) {
    std::vector<float> all;
    EXPECT_EQ(r.Seek(0), 0);
    std::vector<float> chunk(2 * 3000);
    for (;;) {
        std::uint32_t got = 0;
        EXPECT_EQ(r.Read(chunk.data(), 3000, got), 0);
        // Only the frames delivered are kept, since the rest of chunk may hold samples from the
        // round before.
        all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * got);
        if (got < 3000)
            break;
    }
    return all;
}

float MaxDiff(float const* a, float const* b, std::size_t n) {
    float m = 0;
    for (std::size_t i = 0; i < n; ++i)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

struct Case {
    AudioFormat format;
    int channels;
    int rate;
};

class ReaderFormats : public testing::TestWithParam<Case> {};

// A seek followed by a read gives what a read from the start gives at that
// place: bit-exact for lossless files, the decoder's own output for lossy ones.
TEST_P(ReaderFormats, SeeksMatchSequentialReadingAndLengthIsWhatIsDelivered) {
    Case c = GetParam();
    AudioFormatInfo info = InfoOf(c.format);
    TempFolder dir;
    auto path = dir / (std::string("song") + info.extension);
    // At 44100 Hz this is 133077 frames, an odd number, so the end falls inside a codec frame of
    // 1024 or 1152 samples.
    int const frames = 3 * c.rate + 777;
    auto source = TestSignal(frames, c.channels, c.rate);
    ASSERT_EQ(EncodeAudio(path, c.format, source, c.channels, c.rate), "");

    auto reader = OpenConfigured(path);
    ASSERT_NE(reader, nullptr);
    std::uint64_t length = 0;
    ASSERT_EQ(reader->LengthFrames(length), 0);
    auto all = ReadAll(*reader);
    ASSERT_EQ(all.size() / 2, length);
    // Length is counted after resampling: 66927 frames at 22050 Hz should give 133854. Lossy files
    // may be off by 2205 frames, as room for priming and padding.
    double expected = static_cast<double>(frames) * 44100.0 / c.rate;
    EXPECT_NEAR(static_cast<double>(length), expected, info.lossless ? 1.0 : 0.05 * 44100);

    if (c.rate == 44100 && info.lossless) {
        // 16-bit files may differ by one step from rounding, while float files must match exactly.
        // A mono source is expected in both output channels.
        float tol = c.format == AudioFormat::WavF32 ? 0.0f : 1.0f / 32768;
        for (int i = 0; i < frames; ++i) {
            float l = source[static_cast<std::size_t>(i * c.channels)];
            float r = c.channels == 1 ? l : source[static_cast<std::size_t>(i * c.channels + 1)];
            ASSERT_NEAR(all[2 * i], l, tol) << i;
            ASSERT_NEAR(all[2 * i + 1], r, tol) << i;
        }
    }

    float const tolerance = info.lossless ? 0.0f : 2e-3f;
    // The order mixes jumps forward and back, the very start, odd positions and the exact end. All
    // cases last just over three seconds, so every position lies within the file.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> const reads = {
        {100000, 5000}, {100, 1000}, {0, 4096}, {70001, 333}, {length - 2000, 2000}, {41000, 40960}, {1, 1}};
    std::vector<float> buf;
    for (auto [at, n] : reads) {
        ASSERT_EQ(reader->Seek(at), 0);
        // The signal never reaches -9, so frames counted as read but not written would stand out.
        buf.assign(2 * n, -9.0f);
        std::uint32_t got = 0;
        ASSERT_EQ(reader->Read(buf.data(), n, got), 0);
        ASSERT_EQ(got, n) << "at " << at;
        EXPECT_LE(MaxDiff(buf.data(), all.data() + 2 * at, 2 * n), tolerance) << info.name << " at " << at;
    }
    // Past the end nothing more comes.
    ASSERT_EQ(reader->Seek(length - 10), 0);
    std::uint32_t got = 0;
    buf.assign(2 * 100, 0.0f);
    ASSERT_EQ(reader->Read(buf.data(), 100, got), 0);
    EXPECT_EQ(got, 10u);
}

// Googletest needs unique names made of letters, digits and underscores, such as Flac_2ch_48000.
std::string CaseName(testing::TestParamInfo<Case> const& p) {
    return std::string(InfoOf(p.param.format).name) + "_" + std::to_string(p.param.channels) + "ch_" +
           std::to_string(p.param.rate);
}

INSTANTIATE_TEST_SUITE_P(Reader, ReaderFormats,
                         testing::Values(Case{AudioFormat::WavS16, 2, 44100}, Case{AudioFormat::WavF32, 1, 44100},
                                         Case{AudioFormat::Aiff, 2, 44100}, Case{AudioFormat::Mp3, 2, 44100},
                                         Case{AudioFormat::Mp3, 1, 44100}, Case{AudioFormat::Mp3Vbr, 2, 44100},
                                         Case{AudioFormat::M4a, 2, 44100}, Case{AudioFormat::Flac, 2, 44100},
                                         Case{AudioFormat::Flac, 2, 48000}, Case{AudioFormat::Flac, 1, 22050},
                                         Case{AudioFormat::Ogg, 2, 44100}, Case{AudioFormat::Opus, 2, 48000},
                                         Case{AudioFormat::Opus, 1, 48000}),
                         CaseName);

}  // namespace

namespace {

struct GaplessCase {
    char const* name;
    AudioFormat format;
    char const* muxerOptions;
    bool tag;  // iTunes' gapless tag added after writing
};

// Where a file states its length (MP3's Info frame, an MPEG-4 edit list or
// iTunes' tag) the reader delivers exactly that many frames: neither the
// encoder's priming nor its padding of the last frame.
TEST(Reader, DeliversTheLengthTheFileStates) {
    // An edit list counts in the movie's time scale. At 44100 it can state any frame count, but at
    // the muxer's usual 1000 a length of 44101 frames is 1000.02 ms and gets rounded, so there the
    // tag must decide.
    GaplessCase const cases[] = {
        {"mp3 Info frame", AudioFormat::Mp3, nullptr, false},
        {"mp3 vbr Xing frame", AudioFormat::Mp3Vbr, nullptr, false},
        {"m4a edit list", AudioFormat::M4a, "movie_timescale=44100", false},
        {"m4a tag, no edit list", AudioFormat::M4a, "use_editlist=0", true},
        {"m4a tag beside a rounded edit list", AudioFormat::M4a, nullptr, true},
    };
    TempFolder dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (int frames : {1107600, 44100 + 1}) {
            auto path = dir / (std::string("gapless") + InfoOf(c.format).extension);
            ASSERT_EQ(EncodeAudio(path, c.format, TestSignal(frames, 2, 44100), 2, 44100, c.muxerOptions), "");
            if (c.tag) {
                // The padding fills the encoder's last frame. For 44101 frames, 45125 with priming
                // leaves 69 over, so padding is 1979 and the sum 47104, which is 46 whole frames
                // of 1024.
                ASSERT_EQ(AddGaplessTag(path, 1024, 2048 - (frames + 1024) % 1024, frames), "");
            }
            auto reader = OpenConfigured(path);
            ASSERT_NE(reader, nullptr);
            std::uint64_t length = 0;
            ASSERT_EQ(reader->LengthFrames(length), 0);
            EXPECT_EQ(length, static_cast<std::uint64_t>(frames));
            auto all = ReadAll(*reader);
            EXPECT_EQ(all.size() / 2, length);
            // The last frames are there, and a seek to them reads the same.
            std::vector<float> tail(2 * 300);
            ASSERT_EQ(reader->Seek(length - 300), 0);
            std::uint32_t got = 0;
            ASSERT_EQ(reader->Read(tail.data(), 300, got), 0);
            ASSERT_EQ(got, 300u);
            // The reference is the last 300 frames of the sequential read, so a tail that is
            // shifted or cut fails even when the length is right.
            EXPECT_LE(MaxDiff(tail.data(), all.data() + all.size() - tail.size(), tail.size()), 2e-3f);
        }
    }
}

}  // namespace
