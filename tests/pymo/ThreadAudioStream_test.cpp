/*
 * Runs the cached stream on files whose samples encode their frame index, so a read can be judged
 * by its content and not just its result. Served does the read under a realtime guard and counts
 * the correct leading frames. The tests compare that count with what an open must have cached, or
 * poll until the loader thread has fetched the rest. The last test compares the stream with the
 * plain file reader for each listed format.
 */
#include "pymo/ThreadAudioStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pymo/IndexSignal.h"
#include "support/RealtimeGuard.h"

using namespace orbel::test;

namespace {

constexpr unsigned long long kBlock = Pymo::AudioStream::kLargeBlockFrames;

// Stereo output buffers prefilled with 9.0, so samples that a read leaves untouched are not
// mistaken for silence. An untouched right sample cannot pass for an index either, since those are
// negative on the right.
struct Frames {
    explicit Frames(std::size_t n) : left(n, 9.0f), right(n, 9.0f) {}
    // The pointer array is a member, so the result is valid only while this object lives.
    float** Out() {
        out[0] = left.data();
        out[1] = right.data();
        return out;
    }
    std::vector<float> left, right;
    float* out[2];
};

// Render-side read: how many leading frames hold their own index.
unsigned long long Served(Pymo::AudioSource& s, unsigned long long start, unsigned long long n, bool* ok = nullptr,
                          bool reverse = false) {
    Frames f(n);
    bool result;
    {
        // The guard spans the read alone; the buffers above are allocated before it starts.
        RealtimeGuard guard;
        result = s.Read(f.Out(), start, n, reverse);
    }
    if (ok != nullptr)
        *ok = result;
    unsigned long long i = 0;
    while (i < n && f.left[i] == IndexValue(start + i) && f.right[i] == -IndexValue(start + i))
        ++i;
    // After the first mismatch only exact silence is accepted. With 100 of 300 frames cached, the
    // result is 100 if the other 200 are zero, and otherwise ~0ull, which matches no expected
    // count.
    for (unsigned long long k = i; k < n; ++k)
        if (f.left[k] != 0.0f || f.right[k] != 0.0f)
            return ~0ull;  // stale or misplaced data
    return i;
}

class ThreadAudioStreamFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(WriteIndexWav(path, kFrames), ""); }
    // Five full blocks and a partial sixth, so the end of the file is not on a block edge.
    static constexpr unsigned long long kFrames = 5 * kBlock + 1234;
    // Must stay declared before path, whose initializer uses it.
    TempFolder dir;
    std::filesystem::path path = dir / "song.wav";
};

TEST_F(ThreadAudioStreamFile, SynchronousOpenHasTheFirstTwoBlocksCached) {
    Pymo::ThreadAudioStream stream;
    stream.SetMaxFrames(2048);
    ASSERT_TRUE(stream.Open(path.c_str(), false, false, false));
    EXPECT_EQ(stream.DurationFrames(), kFrames);
    EXPECT_EQ(stream.NumChannels(), 2);
    // There is no polling here: a synchronous open may return only once both blocks are loaded.
    EXPECT_EQ(Served(stream, 0, kBlock), kBlock);
    EXPECT_EQ(Served(stream, kBlock, kBlock), kBlock);
    stream.Close();
    EXPECT_FALSE(stream.mOpened);
    EXPECT_EQ(stream.mFile.mFileRef, nullptr);  // the loader closed the file
}

TEST_F(ThreadAudioStreamFile, StraddlingReadWakesTheLoaderWhichFetchesTheRest) {
    Pymo::ThreadAudioStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), false, false, false));
    bool ok = false;
    // The read starts 100 frames before the end of the second block. Those 100 are served, the 200
    // beyond are silence, and the read still counts as a success.
    EXPECT_EQ(Served(stream, 2 * kBlock - 100, 300, &ok), 100u);
    EXPECT_TRUE(ok);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline only keeps a stuck loader from hanging the test; the check after the loop
    // decides.
    while (Served(stream, 2 * kBlock - 100, 300) != 300 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Served(stream, 2 * kBlock - 100, 300), 300u);
}

TEST_F(ThreadAudioStreamFile, ReadsUpToTheEndSucceedAndPastItFail) {
    Pymo::ThreadAudioStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), false, false, false));
    stream.PreloadFrame(kFrames - 1, false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Served(stream, kFrames - 1000, 1000) != 1000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    bool ok = false;
    EXPECT_EQ(Served(stream, kFrames - 1000, 1000, &ok), 1000u);
    EXPECT_TRUE(ok);
    // One frame past the end refuses the whole read: the result is 0 frames, not the 1000 that
    // exist.
    EXPECT_EQ(Served(stream, kFrames - 1000, 1001, &ok), 0u);
    EXPECT_FALSE(ok);
}

TEST_F(ThreadAudioStreamFile, SamplerGeometryAndHotPositions) {
    Pymo::ThreadAudioStream sampler;
    ASSERT_TRUE(sampler.Open(path.c_str(), false, true, true));
    // With the last two flags set, the first 10240 frames must be ready on return and the stream
    // has three buffers.
    EXPECT_EQ(Served(sampler, 0, 2 * 5120), 2u * 5120);
    EXPECT_EQ(sampler.mStream.mStreamBuffers.size(), 3u);

    Pymo::ThreadAudioStream deck;
    ASSERT_TRUE(deck.Open(path.c_str(), false, false, false));
    // The position lies 7 frames into the fifth block, while the reads below start at that block's
    // first frame, so the block is needed from its start.
    deck.SetHotPosition(4 * kBlock + 7, 1);
    deck.PreloadFrame(0, false);  // a wake-up, same block: only the hot one loads
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Served(deck, 4 * kBlock, 500) != 500 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Served(deck, 4 * kBlock, 500), 500u);
}

TEST(ThreadAudioStream, FailedOpenReturnsFalseWithTheReaderMessage) {
    TempFolder dir;
    auto missing = dir / "missing.m4a";
    Pymo::ThreadAudioStream stream;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(stream.Open(missing.c_str(), false, false, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to initialize with audio file " + missing.string() + "\n");
    EXPECT_TRUE(stream.mFailed);
    Frames f(64);
    EXPECT_FALSE(stream.Read(f.Out(), 0, 64, false));
    // The buffer began at 9.0, so a zero shows that even a failed read clears its output.
    EXPECT_EQ(f.left[0], 0.0f);
}

TEST(ThreadAudioStream, AsynchronousOpenReturnsAtOnceAndClosesCleanly) {
    TempFolder dir;
    auto path = dir / "song.wav";
    ASSERT_EQ(WriteIndexWav(path, 3 * kBlock), "");
    for (int i = 0; i < 3; ++i) {  // also destroyed while still opening
        Pymo::ThreadAudioStream stream;
        EXPECT_TRUE(stream.Open(path.c_str(), true, false, false));
        // Only the first round waits and closes. In the other two the destructor has to deal with
        // a stream that may still be opening.
        if (i == 0) {
            while (!stream.mOpened)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(Served(stream, 0, 1000), 1000u);
            stream.Close();
        }
    }
}

// Every listed format streams through the cache as the plain reader reads it.
TEST(ThreadAudioStream, EveryFormatStreamsAsTheFileReads) {
    TempFolder dir;
    for (auto const& info : AllAudioFormats()) {
        SCOPED_TRACE(info.name);
        int const rate = info.format == AudioFormat::Opus ? 48000 : 44100;
        auto path = dir / (std::string("song") + info.name + info.extension);
        ASSERT_EQ(EncodeAudio(path, info.format, TestSignal(3 * rate, 2, rate), 2, rate), "");
        Pymo::AudioFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        file.SetMaxFrames(4000);
        Frames expected(4000);
        // The range runs from 2000 frames before the first block edge to 2000 after it. Both
        // blocks are cached by the synchronous open, so the stream can be read below without
        // waiting.
        ASSERT_TRUE(file.Read(expected.Out(), kBlock - 2000, 4000, false));

        Pymo::ThreadAudioStream stream;
        ASSERT_TRUE(stream.Open(path.c_str(), false, false, false));
        EXPECT_EQ(stream.DurationFrames(), file.DurationFrames());
        // Durations count 44100 Hz frames whatever the source rate: the 144000 frames encoded for
        // Opus at 48000 Hz must come out near 132300.
        EXPECT_NEAR(static_cast<double>(stream.DurationFrames()), 3.0 * 44100, 3000);
        Frames got(4000);
        {
            RealtimeGuard guard;
            ASSERT_TRUE(stream.Read(got.Out(), kBlock - 2000, 4000, false));
        }
        // The file read seeks, the cache read decodes on from the start: equal
        // for lossless files, within the decoder's restart noise for lossy ones.
        float const tolerance = info.lossless ? 0.0f : 1e-3f;
        for (std::size_t i = 0; i < got.left.size(); ++i) {
            ASSERT_NEAR(got.left[i], expected.left[i], tolerance) << i;
            ASSERT_NEAR(got.right[i], expected.right[i], tolerance) << i;
        }
    }
}

}  // namespace
