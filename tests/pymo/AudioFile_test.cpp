/*
 * Writes audio files into a temporary folder, opens them with the streaming and the in-memory
 * reader, and compares the samples that come back. Index files carry a value derived from the
 * frame number, negated on the right, so a wrong position or swapped channels show at once. A
 * reader must be opened and, for the streaming one, given a scratch size before it can read. The
 * broken files are made by cutting or overwriting the bytes of good ones, and each has a row
 * saying whether it opens and how long it should be.
 */
#include "pymo/AudioFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "pymo/AudioFileBuffered.h"
#include "pymo/IndexSignal.h"

using namespace orbel::test;

namespace {

// Two channel buffers of equal length, in the form of the pointer array that the readers write
// through.
struct Chunk {
    explicit Chunk(std::size_t frames) : left(frames), right(frames) {}
    float* out[2];
    // The pointers are taken afresh on each call, so they stay right after the struct was copied
    // or a vector reallocated. They are valid as long as the struct lives.
    float** Out() {
        out[0] = left.data();
        out[1] = right.data();
        return out;
    }
    std::vector<float> left, right;
};

// A file that cannot be opened comes back as an empty vector, not as an error.
std::vector<std::uint8_t> Bytes(std::filesystem::path const& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Save(std::filesystem::path const& p, std::vector<std::uint8_t> const& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(AudioFile, ReadsAnyPositionAndCompletesPastTheEndWithZeros) {
    TempFolder dir;
    auto path = dir / "index.wav";
    unsigned long long const frames = 100000;
    ASSERT_EQ(WriteIndexWav(path, frames), "");
    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.DurationFrames(), frames);
    EXPECT_EQ(file.NumChannels(), 2);
    EXPECT_EQ(file.mReadPosition, Pymo::AudioFile::kUnsetPosition);
    file.SetMaxFrames(2000);
    Chunk c(2000);
    // Position 1000 follows straight on from the first read, 50000 jumps ahead, 123 goes back and
    // 98000 jumps ahead again, so both continued reading and seeking either way are covered.
    for (unsigned long long start : {0ull, 1000ull, 50000ull, 123ull, 99000ull - 1000ull}) {
        ASSERT_TRUE(file.Read(c.Out(), start, 1000, false));
        EXPECT_EQ(file.mReadPosition, start + 1000);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(c.left[i], IndexValue(start + i)) << start;
            ASSERT_EQ(c.right[i], -IndexValue(start + i)) << start;
        }
    }
    // Ten frames are left here, 99990 to 99999; they fill indices 0 to 9, the other 90 are zeros,
    // and the read still succeeds.
    ASSERT_TRUE(file.Read(c.Out(), frames - 10, 100, false));
    EXPECT_EQ(c.left[9], IndexValue(frames - 1));
    for (int i = 10; i < 100; ++i)
        ASSERT_EQ(c.left[i], 0.0f);
    // A read that starts wholly past the end also succeeds, with silence.
    ASSERT_TRUE(file.Read(c.Out(), frames + 500, 100, false));
    EXPECT_EQ(c.left[0], 0.0f);
}

TEST(AudioFile, ReadLargerThanTheScratchFails) {
    TempFolder dir;
    auto path = dir / "index.wav";
    ASSERT_EQ(WriteIndexWav(path, 10000), "");
    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    Chunk c(4096);
    EXPECT_FALSE(file.Read(c.Out(), 0, 1, false));  // no scratch yet
    file.SetMaxFrames(2048);
    file.SetMaxFrames(1024);  // never shrinks
    EXPECT_EQ(file.mScratchFrames, 2048u);
    // One frame more than the scratch holds refuses the whole read; it is not cut down to 2048.
    EXPECT_FALSE(file.Read(c.Out(), 0, 2049, false));
    EXPECT_TRUE(file.Read(c.Out(), 0, 2048, false));
}

TEST(AudioFile, OpenClosesTheFileBeforeAndFailsWithItsMessage) {
    TempFolder dir;
    auto path = dir / "index.wav";
    ASSERT_EQ(WriteIndexWav(path, 1000), "");
    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    auto missing = dir / "missing.mp3";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(file.Open(missing.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to initialize with audio file " + missing.string() + "\n");
    // The failed open has already closed the first file, so nothing of its 1000 frames can be read
    // any more.
    EXPECT_EQ(file.DurationFrames(), 0u);
    EXPECT_EQ(file.mFileRef, nullptr);
    Chunk c(16);
    file.SetMaxFrames(16);
    EXPECT_FALSE(file.Read(c.Out(), 0, 16, false));
}

TEST(AudioFile, MonoPlaysAtUnityOnBothChannels) {
    TempFolder dir;
    auto path = dir / "mono.wav";
    std::vector<float> mono(5000);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<float>(i % 100) / 128.0f - 0.3f;
    ASSERT_EQ(EncodeAudio(path, AudioFormat::WavF32, mono, 1, 44100), "");
    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    file.SetMaxFrames(5000);
    Chunk c(5000);
    ASSERT_TRUE(file.Read(c.Out(), 0, 5000, false));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // The comparison is exact, so a mono file spread with an equal-power gain of about 0.707
        // would fail here.
        ASSERT_EQ(c.left[i], mono[i]) << i;
        ASSERT_EQ(c.right[i], mono[i]) << i;
    }
}

// Every broken file either fails to open with the message, or opens and
// reads what it holds; none crashes or hangs.
TEST(AudioFile, BrokenFilesFailOrReadWhatIsThere) {
    TempFolder dir;
    int const frames = 3 * 44100;
    auto signal = TestSignal(frames, 2, 44100);
    auto encoded = [&](AudioFormat f) {
        auto p = dir / (std::string("good") + InfoOf(f).extension);
        EXPECT_EQ(EncodeAudio(p, f, signal, 2, 44100), "");
        return Bytes(p);
    };
    auto mp3 = encoded(AudioFormat::Mp3);
    auto m4a = encoded(AudioFormat::M4a);
    auto ogg = encoded(AudioFormat::Ogg);
    auto wav = encoded(AudioFormat::WavS16);
    // Takes its bytes by value, so cutting them leaves the good file's bytes whole for the next
    // case.
    auto head = [](std::vector<std::uint8_t> b, double part) {
        b.resize(static_cast<std::size_t>(static_cast<double>(b.size()) * part));
        return b;
    };
    // A WAV that claims ten times the data it holds.
    auto lying = wav;
    // The chunks of a WAV start after the 12 bytes of its RIFF header.
    std::size_t data = 12;
    while (data + 8 <= wav.size() && std::memcmp(wav.data() + data, "data", 4) != 0) {
        std::uint32_t size;
        std::memcpy(&size, wav.data() + data + 4, 4);
        // A chunk takes 8 bytes of header, its contents and one pad byte when the size is odd:
        // past a 16-byte "fmt " chunk the walk goes from 12 to 36.
        data += 8 + size + (size & 1);
    }
    // Without a data chunk that has contents, the write of the false size below could fall outside
    // the file.
    ASSERT_LT(data + 8, wav.size());
    // 10 * 132300 frames * 4 bytes a frame = 5292000 bytes.
    std::uint32_t const claimed = 10u * frames * 4u;
    std::memcpy(lying.data() + data + 4, &claimed, 4);
    std::string const text(2000, 'a');
    // Needs at least 6000 bytes of input, so that 3000 bytes from the middle still lie inside it.
    auto damaged = [](std::vector<std::uint8_t> b) {  // a stretch in the middle overwritten
        for (std::size_t i = b.size() / 2; i < b.size() / 2 + 3000; ++i)
            b[i] = static_cast<std::uint8_t>(i * 37);
        return b;
    };
    auto flac = encoded(AudioFormat::Flac);

    struct Case {
        char const* name;
        std::vector<std::uint8_t> bytes;
        bool opens;
        double frames;  // expected duration when it opens
        // In frames, either way. Half of a WAV with a header of H bytes falls H / 8 frames short
        // of half the sound, so the 30 given there allows a header of up to 240 bytes.
        double tolerance;
    };
    std::vector<Case> const cases = {
        {"empty.mp3", {}, false, 0, 0},
        {"text.mp3", std::vector<std::uint8_t>(text.begin(), text.end()), false, 0, 0},
        {"header.wav", std::vector<std::uint8_t>(wav.begin(), wav.begin() + static_cast<long>(data) + 8), true, 0, 0},
        {"lying.wav", lying, true, frames, 0},
        {"half.wav", head(wav, 0.5), true, frames / 2.0, 30},  // less its header
        {"half.mp3", head(mp3, 0.5), true, frames / 2.0, 2400},
        {"half.ogg", head(ogg, 0.5), true, frames / 2.0, 30000},  // whole pages only
        {"half.m4a", head(m4a, 0.5), false, 0, 0},
        {"header.mp3", head(mp3, 0.002), false, 0, 0},
        {"damaged.mp3", damaged(mp3), true, frames, 6000},  // the lost frames drop out
        {"damaged.flac", damaged(flac), true, frames, 3000},
        {"damaged.m4a", damaged(m4a), true, frames, 3000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dir / c.name;
        Save(path, c.bytes);
        Pymo::AudioFile file;
        testing::internal::CaptureStdout();
        bool const opened = file.Open(path.c_str());
        std::string const out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(opened, c.opens) << out;
        if (!opened) {
            EXPECT_EQ(out, "Unable to initialize with audio file " + path.string() + "\n");
            continue;
        }
        EXPECT_NEAR(static_cast<double>(file.DurationFrames()), c.frames, c.tolerance);
        file.SetMaxFrames(4096);
        Chunk chunk(4096);
        // The bound goes one block beyond the duration, so a file of 132300 frames is also read at
        // 131072, across its end, and at 135168, wholly past it. A file of no frames still gets
        // one read.
        for (unsigned long long at = 0; at < file.DurationFrames() + 4096; at += 4096)
            ASSERT_TRUE(file.Read(chunk.Out(), at, 4096, false)) << at;
        // Goes back into the file after its end was reached, which must work in damaged files too.
        ASSERT_TRUE(file.Read(chunk.Out(), file.DurationFrames() / 3, 4096, false));
    }
}

// Unlike the streaming reader, this one does not fill up with zeros: it copies the frames that
// exist and fails when there are none to copy.
TEST(AudioFileBuffered, HoldsTheWholeFileAndCopiesWhatExists) {
    TempFolder dir;
    auto path = dir / "click.wav";
    ASSERT_EQ(WriteIndexWav(path, 3000), "");
    Pymo::AudioFileBuffered click;
    ASSERT_TRUE(click.Open(path.c_str()));
    EXPECT_EQ(click.DurationFrames(), 3000u);
    EXPECT_EQ(click.NumChannels(), 2);
    Chunk c(100);
    // A value that the file's frames are not expected to hold marks what the read leaves alone.
    std::fill(c.left.begin(), c.left.end(), 5.0f);
    // Frames 2990 to 2999 exist, so ten of the hundred are written and the read counts as a
    // success.
    ASSERT_TRUE(click.Read(c.Out(), 2990, 100, false));
    EXPECT_EQ(c.left[0], IndexValue(2990));
    EXPECT_EQ(c.left[9], IndexValue(2999));
    EXPECT_EQ(c.right[9], -IndexValue(2999));
    EXPECT_EQ(c.left[10], 5.0f);  // left as it was
    // The first frame past the end is refused, and so is a read of no frames below.
    EXPECT_FALSE(click.Read(c.Out(), 3000, 10, false));
    EXPECT_FALSE(click.Read(c.Out(), 0, 0, false));
    EXPECT_FALSE(click.Open((dir / "none.wav").c_str()));
}

}  // namespace
