/*
 * Tests the recorder that takes audio on a render thread and leaves the file writing to a thread
 * of its own, with a ring of buffers between them. Feed plays the render side: it hands over short
 * blocks under a real-time guard, and Write has to return without waiting whether or not the file
 * keeps up. Close finishes the file, so tests read its bytes after Close. Where the speed of the
 * writer matters, a named pipe replaces the file, and samples that carry their own frame number
 * show what was lost or moved.
 */
#include "pymo/writer/ThreadAudioStreamWriter.h"

#include <gtest/gtest.h>

#include "pymo/AudioFile.h"
#include "pymo/writer/SampleConversion.h"
#include "pymo/writer/WriterFixture.h"
#include "support/RealtimeGuard.h"

using namespace writer_test;
using Pymo::ThreadAudioStreamWriter;

namespace {

// Frames in one buffer of the ring. The tests below count on four such buffers, so 4 * kRing
// frames can wait before Write starts to drop.
constexpr std::size_t kRing = ThreadAudioStreamWriter::kRingFrames;

// Feeds frames [from, to) of `signal` in render blocks, each Write under a
// real-time guard.
void Feed(ThreadAudioStreamWriter& recorder, Stereo& signal, std::size_t from, std::size_t to,
          std::size_t block = 256) {
    // The channel pointers are taken before the guard begins, so the guard covers Write alone. The
    // last block may be shorter: 441000 frames in blocks of 256 end with one of 168.
    for (std::size_t at = from; at < to; at += block) {
        auto channels = signal.At(at);
        orbel::test::RealtimeGuard guard;
        recorder.Write(channels, std::min(block, to - at));
    }
}

}  // namespace

TEST(ThreadAudioStreamWriter, TenSecondRecordingReadsBackAsWritten) {
    TempFolder dir;
    auto const path = dir / "mix.wav";
    Stereo signal(441000);
    ThreadAudioStreamWriter recorder;
    ASSERT_TRUE(recorder.Open(path.c_str()));
    Feed(recorder, signal, 0, 441000);
    // The count rises as the render side hands frames over, so it is complete here although the
    // file may still be behind until Close.
    EXPECT_EQ(recorder.GetWrittenFrames(), 441000u);
    recorder.Close();
    EXPECT_EQ(recorder.GetDroppedFrames(), 0u);
    EXPECT_FALSE(recorder.HasWriteErrors());

    auto const bytes = ReadBytes(path);
    // 44 header bytes and 4 bytes a frame, two channels of 16 bits, give 1764044. The RIFF size at
    // offset 4 leaves out the first 8 bytes, and the data size at offset 40 leaves out the whole
    // header.
    ASSERT_EQ(bytes.size(), 44u + 441000u * 4u);
    EXPECT_EQ(Le32(bytes, 4), 1764036u);
    EXPECT_EQ(Le32(bytes, 40), 1764000u);

    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    ASSERT_EQ(file.DurationFrames(), 441000u);
    file.SetMaxFrames(441000);
    Stereo back(441000);
    ASSERT_TRUE(file.Read(back.At(0), 0, 441000, false));
    double worst = 0;
    for (std::size_t i = 0; i < 441000; ++i) {
        worst = std::max(worst, std::abs(double(back.left[i]) - signal.left[i]));
        worst = std::max(worst, std::abs(double(back.right[i]) - signal.right[i]));
    }
    EXPECT_LE(worst, 2.0 / 32768.0) << "within 16-bit rounding";
}

TEST(ThreadAudioStreamWriter, PathChoosesTheWriter) {
    struct Case {
        char const* leaf;
        bool opens;
        char const* printed;  // the WAVE/M4A writer announces the file, the WAV writer does not
        char const* magic;
    };
    Case const cases[] = {{"a.wav", true, nullptr, "RIFF"},
                          {"b.WAV", true, "Audio file opened for write at", "RIFF"},
                          {"c.m4a", true, "Audio file opened for write at", "ftyp"},
                          {"d.mp3", false, "File extension not supported for", nullptr}};
    TempFolder dir;
    Stereo signal(4410);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.leaf);
        auto const path = dir / c.leaf;
        ThreadAudioStreamWriter recorder;
        // Flushing before the capture keeps text that is still buffered from earlier out of it.
        // The flush after Open brings the writer's own message in before the capture is read.
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        bool const opened = recorder.Open(path.c_str());
        std::fflush(stdout);
        std::string const out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(opened, c.opens);
        if (c.printed != nullptr)
            EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
        if (!opened) {
            // A path refused for its extension must not leave an empty file behind.
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        Feed(recorder, signal, 0, 4410);
        recorder.Close();
        EXPECT_FALSE(recorder.HasWriteErrors());
        auto const bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 12u);
        // RIFF stands at the very start of a WAVE file, while in an M4A the type ftyp follows the
        // four-byte size of the first box.
        std::size_t const at = c.magic[0] == 'R' ? 0 : 4;
        EXPECT_EQ(std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4), c.magic);
        Pymo::AudioFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_NEAR(double(file.DurationFrames()), 4410.0, 1024.0);
    }
}

TEST(ThreadAudioStreamWriter, OpenFailureLeavesNoThreadAndTheRecorderUsable) {
    TempFolder dir;
    ThreadAudioStreamWriter recorder;
    EXPECT_FALSE(recorder.Open((dir.path() / "gone" / "mix.wav").c_str()));
    Stereo signal(100);
    // Write and Close must both do no harm while no file is open, and such frames are not counted
    // as written. The same recorder then has to open a good path.
    Feed(recorder, signal, 0, 100);
    EXPECT_EQ(recorder.GetWrittenFrames(), 0u);
    recorder.Close();
    ASSERT_TRUE(recorder.Open((dir / "mix.wav").c_str()));
    Feed(recorder, signal, 0, 100);
    recorder.Close();
    EXPECT_EQ(ReadBytes(dir / "mix.wav").size(), 44u + 400u);
}

TEST(ThreadAudioStreamWriter, ClosedBeforeAnyFrame) {
    TempFolder dir;
    ThreadAudioStreamWriter recorder;
    ASSERT_TRUE(recorder.Open((dir / "empty.wav").c_str()));
    recorder.Close();
    auto const bytes = ReadBytes(dir / "empty.wav");
    ASSERT_EQ(bytes.size(), 44u);
    // Even without a frame the header must be complete: the RIFF size is 44 - 8 = 36 and the data
    // size is 0.
    EXPECT_EQ(Le32(bytes, 4), 36u);
    EXPECT_EQ(Le32(bytes, 40), 0u);
}

TEST(ThreadAudioStreamWriter, OpenAgainFinishesTheFirstFile) {
    TempFolder dir;
    Stereo signal(1000);
    ThreadAudioStreamWriter recorder;
    ASSERT_TRUE(recorder.Open((dir / "a.wav").c_str()));
    Feed(recorder, signal, 0, 1000);
    // There is no Close in between, so this Open has to write out what is still in the ring and
    // finish a.wav first. The counter then starts again from zero for b.wav.
    ASSERT_TRUE(recorder.Open((dir / "b.wav").c_str()));
    EXPECT_EQ(recorder.GetWrittenFrames(), 0u);
    Feed(recorder, signal, 0, 10);
    recorder.Close();
    // The data sizes prove that no frames leaked from one file to the other: 1000 * 4 = 4000 bytes
    // and 10 * 4 = 40 bytes.
    EXPECT_EQ(Le32(ReadBytes(dir / "a.wav"), 40), 4000u);
    EXPECT_EQ(Le32(ReadBytes(dir / "b.wav"), 40), 40u);
}

// The writer thread is stuck on its first buffer (nobody reads the pipe): the
// render side fills the other three, then drops and counts, never waiting
// and never overwriting a buffer not yet written.
TEST(ThreadAudioStreamWriter, FullRingDropsAndCounts) {
    TempFolder dir;
    Fifo fifo(dir / "mix.wav");
    std::size_t const fed = 4 * kRing + 1000;
    Stereo signal(fed);
    // Numbered frames replace the tones, so a buffer that was overwritten or written out of order
    // shows the exact frame where it happened.
    FillCounter(signal.left.data(), signal.right.data(), 0, fed);
    ThreadAudioStreamWriter recorder;
    ASSERT_TRUE(recorder.Open(fifo.path().c_str()));
    Feed(recorder, signal, 0, fed);
    EXPECT_EQ(recorder.GetWrittenFrames(), 4 * kRing);
    EXPECT_EQ(recorder.GetDroppedFrames(), 1000u);

    // Reading must begin before Close, which waits for the writer thread, and that thread cannot
    // go on until somebody empties the pipe.
    fifo.StartReading();
    fifo.SetSlow(false);
    recorder.Close();
    // Finish joins the reader, which ends when the writer closes its end of the pipe, so the bytes
    // are complete here.
    auto const& bytes = fifo.Finish();
    ASSERT_EQ(bytes.size(), 44u + 4 * kRing * 4u);
    for (std::size_t i = 0; i < 4 * kRing; ++i)
        if (CounterAt(bytes, i) != i)
            FAIL() << "frame " << i << " holds " << CounterAt(bytes, i);
}

TEST(ThreadAudioStreamWriter, WriteErrorsAreReported) {
    TempFolder dir;
    auto const path = dir / "full.wav";
    Stereo signal(3 * kRing);
    ThreadAudioStreamWriter recorder;
    {
        SmallDisk disk(1000 * 1000);
        ASSERT_TRUE(recorder.Open(path.c_str()));
        Feed(recorder, signal, 0, 3 * kRing, 4096);
        recorder.Close();
    }
    EXPECT_TRUE(recorder.HasWriteErrors());
    EXPECT_EQ(recorder.GetWrittenFrames(), 3 * kRing) << "the render side took them all";
    auto const bytes = ReadBytes(path);
    // The limit leaves 999956 bytes after the header, exactly 249989 frames. The integer division
    // keeps the expected size at whole frames, and both sizes in the header must match what
    // reached the disk, not what was handed over.
    ASSERT_EQ(bytes.size(), 44u + (1000u * 1000u - 44u) / 4u * 4u);
    EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
}

// A paced render thread feeds the recorder while its writer is slowed down
// and then let go: the file holds whole blocks in order, with gaps only where
// the ring was full, and every frame is either in the file or counted dropped.
TEST(ThreadAudioStreamWriter, PacedRenderThreadWithSlowWriter) {
    TempFolder dir;
    Fifo fifo(dir / "mix.wav");
    ThreadAudioStreamWriter recorder;
    ASSERT_TRUE(recorder.Open(fifo.path().c_str()));
    // A read of at most 64 KiB, or 16384 frames, every 300 ms drains some 55000 frames a second.
    // The render thread may offer 256 frames every 200 microseconds, over a million a second, so
    // the ring fills.
    fifo.StartReading(std::chrono::milliseconds(300));

    std::size_t const blocks = 44100 * 60 / 256;
    std::atomic<bool> sawDrops{false};
    std::thread render([&] {
        std::vector<float> left(256), right(256);
        float* channels[2] = {left.data(), right.data()};
        for (std::size_t b = 0; b < blocks; ++b) {
            FillCounter(left.data(), right.data(), b * 256, 256);
            {
                orbel::test::RealtimeGuard guard;
                recorder.Write(channels, 256);
            }
            if (recorder.GetDroppedFrames() > 0)
                sawDrops.store(true);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The second condition ends the wait when the render thread has offered everything without a
    // drop. The test then fails on its expectations and does not hang.
    while (!sawDrops.load() && recorder.GetWrittenFrames() + recorder.GetDroppedFrames() < blocks * 256)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fifo.SetSlow(false);
    // The render thread has to end before Close, so that no Write runs beside it and both counters
    // are final when they are compared.
    render.join();
    recorder.Close();

    auto const& bytes = fifo.Finish();
    std::size_t const frames = (bytes.size() - 44) / 4;
    EXPECT_EQ(frames, recorder.GetWrittenFrames());
    EXPECT_EQ(recorder.GetWrittenFrames() + recorder.GetDroppedFrames(), blocks * 256);
    EXPECT_GT(recorder.GetDroppedFrames(), 0u) << "the slow writer should have filled the ring";
    EXPECT_GT(frames, 4 * kRing) << "recording goes on once the writer catches up";
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        std::uint64_t const n = CounterAt(bytes, i);
        // Frames must follow on by one inside a buffer. A jump forward is allowed just where a new
        // buffer begins, because after a drop recording goes on with an empty buffer. Equal or
        // smaller numbers would mean a repeated or misplaced buffer.
        bool const ok = i == 0 ? n == 0 : i % kRing == 0 ? n > previous : n == previous + 1;
        if (!ok)
            FAIL() << "frame " << i << " holds " << n << " after " << previous;
        previous = n;
    }
}
