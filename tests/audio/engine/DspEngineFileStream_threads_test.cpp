#include "audio/engine/DspEngineFileStream.h"

#include "audio/engine/WavFixture.h"
#include "platform/files/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The render thread keeps reading a slot's stream while the main thread
// replaces and empties it: every read sees the old file, the new one or
// silence, never a stream being closed.
TEST(DspEngineFileStream, ReplacingTheStreamWhileTheRenderThreadReads) {
    orbel::test::TestHome home;
    std::string const a = (home.path() / "a.wav").string();
    std::string const b = (home.path() / "b.wav").string();
    ASSERT_EQ(engine_test::WriteConstantWav(a, 5000, 0.25f), "");
    ASSERT_EQ(engine_test::WriteConstantWav(b, 3000, -0.5f), "");

    DspEngineFileStream stream;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> strange{0};
    std::thread render([&] {
        std::vector<float> left(256), right(256);
        float* out[2] = {left.data(), right.data()};
        while (!stop.load(std::memory_order_relaxed)) {
            stream.GetFrames(out, 0, 256, false);
            for (float v : left)
                if (v != 0.0f && v != 0.25f && v != -0.5f)
                    strange.fetch_add(1, std::memory_order_relaxed);
            reads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(stream.Load(i % 2 == 0 ? a.c_str() : b.c_str(), false, true, true));
        EXPECT_EQ(stream.GetDurationFrames(), i % 2 == 0 ? 5000 : 3000);
        if (i % 3 == 0)
            stream.Dispose();
    }
    stream.Unload();
    stop = true;
    render.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(strange.load(), 0);
    EXPECT_EQ(stream.GetNumFrames(), 0);
    EXPECT_EQ(stream.mpAudioStream.load(), nullptr);
}

}  // namespace
