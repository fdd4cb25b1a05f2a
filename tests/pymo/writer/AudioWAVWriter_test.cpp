/*
 * Checks WAV recording down to the byte: the float to 16-bit conversion, the 44-byte header and
 * the files the writer leaves. The writer tests feed it a stereo signal, read the file back and
 * compare its size, header and chosen samples with the converted source. When a recording is cut
 * short by the size limit or a full disk, the header must still match the whole frames on disk.
 * After a kill it may lag behind the data, but only back to its last refresh.
 */
#include "pymo/writer/AudioWAVWriter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "pymo/writer/SampleConversion.h"
#include "pymo/writer/WavFile.h"
#include "pymo/writer/WriterFixture.h"

using namespace writer_test;
using Pymo::AudioWAVWriter;
using Pymo::WavFile;

namespace {

// Numbers are little-endian: 0x44 0xAC is 44100 frames a second, and 0x10 0xB1 2 is 176400 bytes a
// second, 4 for each frame. The sizes at bytes 4 and 40 are 36 and 0, as no data follows.
std::vector<std::uint8_t> EmptyHeader() {
    return {'R', 'I', 'F',  'F',  36, 0, 0,    0,    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0, 0, 1, 0,
            2,   0,   0x44, 0xAC, 0,  0, 0x10, 0xB1, 2,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
}

// The header for `frames`, checked field by field against the file.
void ExpectHeader(std::vector<std::uint8_t> const& bytes, std::uint32_t frames) {
    ASSERT_GE(bytes.size(), 44u);
    std::vector<std::uint8_t> want = EmptyHeader();
    std::vector<std::uint8_t> got(bytes.begin(), bytes.begin() + 44);
    // The size at byte 4 leaves out the first 8 bytes of the file, so it is the other 36 header
    // bytes plus the data.
    EXPECT_EQ(Le32(bytes, 4), 36 + frames * 4);
    EXPECT_EQ(Le32(bytes, 40), frames * 4);
    // Both sizes are checked above, so they are overwritten with the empty header's values to let
    // the remaining bytes be compared in one go.
    for (int i : {4, 5, 6, 7, 40, 41, 42, 43})
        got[static_cast<std::size_t>(i)] = want[static_cast<std::size_t>(i)];
    EXPECT_EQ(got, want);
}

}  // namespace

TEST(SampleConversion, TruncatesAndLimits) {
    struct Case {
        float in;
        std::int16_t out;
    };
    // The scale is 32767 and fractions are cut towards zero: 0.5 gives 16383.5 and so 16383.
    // Anything beyond full scale is limited to 32767 or -32767, never -32768, and NaN becomes 0.
    Case const cases[] = {{1.0f, 32767},       {-1.0f, -32767}, {0.99999f, 32766},   {-0.99999f, -32766},
                          {2.0f, 32767},       {-2.0f, -32767}, {-1.00001f, -32767}, {0.5f, 16383},
                          {-0.5f, -16383},     {1e-6f, 0},      {0.0f, 0},           {1e30f, 32767},
                          {-INFINITY, -32767}, {NAN, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(Pymo::FloatToInt16(c.in), c.out) << c.in;
}

TEST(WavFile, HeaderBytes) {
    auto const empty = WavFile::Header(0);
    EXPECT_EQ(std::vector<std::uint8_t>(empty.begin(), empty.end()), EmptyHeader());
    auto const ten = WavFile::Header(441000);
    std::vector<std::uint8_t> const bytes(ten.begin(), ten.end());
    EXPECT_EQ(Le32(bytes, 4), 1764036u);
    EXPECT_EQ(Le32(bytes, 40), 1764000u);
    // The largest file: data stays below 2^32 - 44 bytes.
    EXPECT_EQ(WavFile::kMaxFrames, 1073741812u);
    // 1073741812 frames make 4294967248 data bytes, 2^32 - 48. Adding 36 for the size at byte 4
    // still fits in 32 bits. One more frame would bring the data to 2^32 - 44, which is no longer
    // below the limit.
    auto const largest = WavFile::Header(WavFile::kMaxFrames);
    std::vector<std::uint8_t> const big(largest.begin(), largest.end());
    EXPECT_EQ(Le32(big, 40), 4294967248u);
    EXPECT_EQ(Le32(big, 4), 4294967284u);
}

TEST(AudioWAVWriter, TenSecondRecording) {
    TempFolder dir;
    auto const path = dir / "mix.wav";
    Stereo signal(441000);
    signal.left[0] = 1.0f;
    signal.right[0] = -1.0f;
    signal.left[1] = 2.0f;
    signal.right[1] = 0.99999f;
    AudioWAVWriter writer;
    EXPECT_EQ(writer.GetWrittenFrames(), ~0ull) << "all ones before the first Open";
    ASSERT_TRUE(writer.Open(path.c_str()));
    writer.SetMaxFrames(176400);
    // Read while the writer still has the file open, so Open itself must have put the header on
    // disk.
    EXPECT_EQ(ReadBytes(path), EmptyHeader()) << "the empty sizes while recording";
    // Two full ring buffers, then the rest at close, as the recorder writes them.
    ASSERT_TRUE(writer.Write(signal.At(0), 176400));
    ASSERT_TRUE(writer.Write(signal.At(176400), 176400));
    ASSERT_TRUE(writer.Write(signal.At(352800), 88200));
    EXPECT_EQ(writer.GetWrittenFrames(), 441000u);
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(writer.GetWrittenFrames(), 441000u) << "kept after Close";

    auto const bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 441000u * 4u);
    ExpectHeader(bytes, 441000);
    EXPECT_EQ(SampleAt(bytes, 0, 0), 32767);
    EXPECT_EQ(SampleAt(bytes, 0, 1), -32767);
    EXPECT_EQ(SampleAt(bytes, 1, 0), 32767);
    EXPECT_EQ(SampleAt(bytes, 1, 1), 32766);
    // Frames on both sides of the first join between writes, the first of the third write and the
    // last of all, where a lost or repeated frame would show.
    for (std::size_t i : {2ul, 176399ul, 176400ul, 352800ul, 440999ul}) {
        EXPECT_EQ(SampleAt(bytes, i, 0), Pymo::FloatToInt16(signal.left[i])) << i;
        EXPECT_EQ(SampleAt(bytes, i, 1), Pymo::FloatToInt16(signal.right[i])) << i;
    }
}

TEST(AudioWAVWriter, ClosedBeforeAnyFrame) {
    TempFolder dir;
    AudioWAVWriter writer;
    ASSERT_TRUE(writer.Open((dir / "empty.wav").c_str()));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(ReadBytes(dir / "empty.wav"), EmptyHeader());
    EXPECT_EQ(writer.GetWrittenFrames(), 0u);
    EXPECT_TRUE(writer.Close()) << "a second Close has nothing to do";
}

TEST(AudioWAVWriter, OpenOnAnOpenWriterFinishesTheOldFile) {
    TempFolder dir;
    Stereo signal(1000);
    AudioWAVWriter writer;
    writer.SetMaxFrames(1000);
    ASSERT_TRUE(writer.Open((dir / "a.wav").c_str()));
    ASSERT_TRUE(writer.Write(signal.At(0), 1000));
    // No Close comes before this: Open has to complete the header of a.wav for its 1000 frames and
    // restart the count for b.wav.
    ASSERT_TRUE(writer.Open((dir / "b.wav").c_str()));
    EXPECT_EQ(writer.GetWrittenFrames(), 0u);
    ASSERT_TRUE(writer.Write(signal.At(0), 10));
    writer.Close();
    ExpectHeader(ReadBytes(dir / "a.wav"), 1000);
    ExpectHeader(ReadBytes(dir / "b.wav"), 10);
}

TEST(AudioWAVWriter, WriteWiderThanItsBufferIsWrittenWhole) {
    TempFolder dir;
    Stereo signal(5000);
    AudioWAVWriter writer;
    writer.SetMaxFrames(1024);
    ASSERT_TRUE(writer.Open((dir / "wide.wav").c_str()));
    // 5000 frames against a maximum of 1024 need at least five passes through the buffer; the last
    // frame, checked below, shows that the tail is not dropped.
    ASSERT_TRUE(writer.Write(signal.At(0), 5000));
    writer.Close();
    auto const bytes = ReadBytes(dir / "wide.wav");
    ExpectHeader(bytes, 5000);
    EXPECT_EQ(SampleAt(bytes, 4999, 1), Pymo::FloatToInt16(signal.right[4999]));
}

TEST(AudioWAVWriter, OpenFailsInAMissingFolder) {
    TempFolder dir;
    AudioWAVWriter writer;
    EXPECT_FALSE(writer.Open((dir / "gone" / "mix.wav").c_str()));
    Stereo signal(10);
    EXPECT_FALSE(writer.Write(signal.At(0), 10));
    // Nothing was opened, so Close has nothing to report, although the write before it failed.
    EXPECT_TRUE(writer.Close());
}

// Recording stops at the size limit with the header of what fitted.
TEST(AudioWAVWriter, StopsCleanlyAtTheSizeLimit) {
    TempFolder dir;
    Stereo signal(1200);
    AudioWAVWriter writer(1000);
    writer.SetMaxFrames(600);
    ASSERT_TRUE(writer.Open((dir / "long.wav").c_str()));
    EXPECT_TRUE(writer.Write(signal.At(0), 600));
    // Only 400 of these 600 frames fit under the limit of 1000. They are written, yet the call
    // returns false because the block was not taken whole.
    EXPECT_FALSE(writer.Write(signal.At(600), 600));
    EXPECT_FALSE(writer.Write(signal.At(0), 1));
    EXPECT_EQ(writer.GetWrittenFrames(), 1000u);
    EXPECT_FALSE(writer.Close()) << "the recording was cut short";
    auto const bytes = ReadBytes(dir / "long.wav");
    ASSERT_EQ(bytes.size(), 44u + 4000u);
    ExpectHeader(bytes, 1000);
    EXPECT_EQ(SampleAt(bytes, 999, 0), Pymo::FloatToInt16(signal.left[999]));
}

TEST(AudioWAVWriter, FullDiskKeepsAValidHeader) {
    TempFolder dir;
    auto const path = dir / "full.wav";
    Stereo signal(44100);
    AudioWAVWriter writer;
    writer.SetMaxFrames(44100);
    bool first, second, closed;
    {
        // Room for the header and 10001.5 frames: the half frame must go.
        SmallDisk disk(44 + 40006);
        ASSERT_TRUE(writer.Open(path.c_str()));
        first = writer.Write(signal.At(0), 10000);
        // After the first 40000 bytes there is room for 6 more: one whole frame, which is kept,
        // and 2 bytes of the next, which must be cut off again.
        second = writer.Write(signal.At(0), 10000);
        closed = writer.Close();
    }
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(closed);
    EXPECT_EQ(writer.GetWrittenFrames(), 10001u);
    auto const bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 10001u * 4u);
    ExpectHeader(bytes, 10001);
}

TEST(AudioWAVWriter, RemovedFolderIsAWriteError) {
    TempFolder dir;
    auto const folder = dir.path() / "recordings";
    fs::create_directory(folder);
    Stereo signal(100);
    AudioWAVWriter writer;
    writer.SetMaxFrames(100);
    ASSERT_TRUE(writer.Open((folder / "mix.wav").c_str()));
    ASSERT_TRUE(writer.Write(signal.At(0), 100));
    fs::remove_all(folder);
    // On POSIX systems a deleted file can still be written through its open descriptor, so the
    // writer cannot rely on the write call alone to notice the loss.
    EXPECT_FALSE(writer.Write(signal.At(0), 100));
    EXPECT_FALSE(writer.Close());
}

// A recording killed before Close: the header already holds the sizes of the
// frames up to the last refresh, so players read that much whole.
TEST(AudioWAVWriter, KilledRecordingKeepsAHeaderWithItsSizes) {
    TempFolder dir;
    auto const path = dir / "killed.wav";
    constexpr std::uint64_t kPiece = 22050;
    constexpr std::uint64_t kPieces = 11;  // 5.5 s
    Stereo signal(kPiece * kPieces);
    // The child inherits a copy of the signal made above. It uses no test assertions and reports a
    // failed write by its exit code, while SIGKILL ends it with no chance to run Close or a
    // destructor.
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AudioWAVWriter writer;
        bool ok = writer.Open(path.c_str());
        for (std::uint64_t i = 0; ok && i < kPieces; ++i)
            ok = writer.Write(signal.At(i * kPiece), kPiece);
        if (!ok)
            ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    // Waiting for the child to end ensures that the file no longer changes when it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";

    auto const bytes = ReadBytes(path);
    // Data still held in a buffer of the killed process would be missing here, so each Write must
    // have passed its frames on to the system.
    EXPECT_EQ(bytes.size(), 44u + kPiece * kPieces * 4u) << "every frame is in the file";
    // Refreshed at 2 s and 4 s; the last 1.5 s are past the header's sizes.
    std::uint64_t const inHeader = 4 * 44100;
    // Ties the expected 4 s to the refresh interval: of the 242550 frames written, the header
    // counts 176400.
    static_assert(WavFile::kHeaderRefreshFrames == 2 * 44100);
    ExpectHeader(bytes, static_cast<std::uint32_t>(inHeader));
    EXPECT_EQ(SampleAt(bytes, inHeader - 1, 0), Pymo::FloatToInt16(signal.left[inHeader - 1]));
}
