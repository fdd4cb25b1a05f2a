/*
 * Runs a stream on ALSA's null device and counts the buffers its render callback receives, both
 * with and without real-time scheduling. NullAlsaHome comes before the stream in each test, so the
 * environment is set when the stream is built and is restored only after the stream is gone. The
 * callback runs apart from the test thread and reports through atomics; the test polls them under
 * a ten-second limit, stops the stream and then checks the totals.
 */
#include "platform/audio/PortAudioStream.h"

#include "platform/audio/NullAlsa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

using platform::audio::PortAudioStream;

class CountingTarget : public platform::audio::RenderTarget {
public:
    std::atomic<int> calls{0};
    std::atomic<int> oddSizes{0};
    // Minus one is no real channel count, so a callback that never ran differs from one given no
    // input.
    std::atomic<int> inputChannels{-1};
    void Render(float const*, int inChannels, float* out, int outChannels, int frames) noexcept override {
        calls.fetch_add(1, std::memory_order_relaxed);
        inputChannels.store(inChannels, std::memory_order_relaxed);
        // Wrong sizes are tallied here and judged by the test after Stop, which keeps assertions
        // out of the noexcept callback.
        if (frames != 128 || outChannels != 2)
            oddSizes.fetch_add(1, std::memory_order_relaxed);
        for (int i = 0; i < frames * outChannels; ++i)
            out[i] = 0.0f;
    }
};

TEST(PortAudioStream, DuplexStreamOnAlsaNullDeviceRendersFixedBuffers) {
    audio_test::NullAlsaHome home;
    ASSERT_TRUE(home.Ready());
    PortAudioStream stream;
    if (stream.InitStatus() != 0 || !stream.Facts().outputAvailable)
        GTEST_SKIP() << "ALSA's null device is not usable here: " << PortAudioStream::ErrorText(stream.InitStatus());

    CountingTarget target;
    ASSERT_EQ(stream.Open(true, 44100.0, 128, &target), 0);
    EXPECT_TRUE(stream.HasInput());
    EXPECT_DOUBLE_EQ(stream.SampleRate(), 44100.0);
    ASSERT_EQ(stream.Start(), 0);
    // Twenty buffers of 128 frames are 2560 frames, about 58 ms at 44100 Hz. The ten seconds only
    // bound a stream that never renders.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (target.calls.load() < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(stream.Stop(), 0);
    // Closed by hand because target is declared after the stream and so is destroyed before it.
    stream.Close();
    EXPECT_GE(target.calls.load(), 20);
    EXPECT_EQ(target.oddSizes.load(), 0);
    EXPECT_EQ(target.inputChannels.load(), 2);
    EXPECT_FALSE(stream.IsOpen());
}

// Returns the error itself, as pthread calls do, and leaves errno alone.
int Refuse(pthread_t, int, sched_param const*) { return EPERM; }

// Real-time scheduling is asked for at every start; granted or refused, the
// stream renders the same, and only a refusal writes its line.
TEST(PortAudioStream, EachStartAsksForRealtimePriorityAndRunsWithoutIt) {
    audio_test::NullAlsaHome home;
    ASSERT_TRUE(home.Ready());
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "as the system answers");
        PortAudioStream stream;
        if (stream.InitStatus() != 0 || !stream.Facts().outputAvailable)
            GTEST_SKIP() << "ALSA's null device is not usable here";
        std::ostringstream log;
        stream.SetRealtimeRequest(refused ? &Refuse : nullptr, log);
        CountingTarget target;
        ASSERT_EQ(stream.Open(false, 44100.0, 128, &target), 0);
        for (int start = 0; start < 2; ++start) {
            // Cleared so the second start can't pass on buffers counted during the first.
            target.calls.store(0);
            ASSERT_EQ(stream.Start(), 0);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (target.calls.load() < 20 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(stream.Stop(), 0);
            EXPECT_GE(target.calls.load(), 20);
            int const error = stream.PriorityError();
            if (refused)
                EXPECT_EQ(error, EPERM);
            else
                EXPECT_TRUE(error == 0 || error == EPERM) << error;
        }
        // The stream was started twice, so a refusal leaves two identical lines. For the system's
        // own answer, the last start's error stands for both.
        std::string const line = platform::audio::PriorityRefusedLine(EPERM);
        if (refused || stream.PriorityError() != 0)
            EXPECT_EQ(log.str(), line + line);
        else
            EXPECT_EQ(log.str(), "");
    }
}

TEST(PortAudioStream, CallsOnAClosedStreamFailWithoutHarm) {
    audio_test::NullAlsaHome home;
    PortAudioStream stream;
    EXPECT_NE(stream.Start(), 0);
    EXPECT_NE(stream.Stop(), 0);
    stream.Close();
    EXPECT_EQ(stream.SampleRate(), 0.0);
    EXPECT_FALSE(PortAudioStream::ErrorText(-9988).empty());
}

}  // namespace
