#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tessel/fx/beatdetection/BeatDetection_Module.h"

using Orbel::Tessel::FX::BeatDetection::Module;

// The owner aborts from another thread while the analysis thread extracts and
// watches the progress: the extraction ends early with nothing, and the
// request is used up.
TEST(BeatDetection, AbortFromAnotherThreadStopsExtraction) {
    Module m;
    m.Initialize();
    m.SetInputSampleRate(44100);
    // Five minutes of onsets at 120 BPM: about a hundred segments to get through.
    m.mOnsetCount = 103000;
    m.mOnsetFunction.assign(103000, 0.0f);
    for (double at = 50; at < 103000; at += 172.265625)
        m.mOnsetFunction[static_cast<std::size_t>(at)] = 1.0f;

    std::atomic<bool> started{false};
    std::vector<int> beats{1};
    float bpm = 1;
    std::thread analysis([&] {
        started = true;
        m.ExtractBeats(beats, bpm);
    });
    while (!started)
        std::this_thread::yield();
    float seen = 0;
    while (seen == 0.0f) {  // wait until the first segment is done
        seen = m.ExtractBeatsProgress();
        std::this_thread::yield();
    }
    m.ExtractBeatsAbort();
    analysis.join();

    EXPECT_TRUE(beats.empty());
    EXPECT_EQ(bpm, 0.0f);
    EXPECT_LT(m.ExtractBeatsProgress(), 1.0f);
    EXPECT_FALSE(m.mAbortRequest.load());
}
