#include "tessel/zenta/xsync/XSync_Module.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "support/RealtimeGuard.h"

using Orbel::Tessel::FX::Zenta::XSync::Module;

namespace {

float TempoOfLag(int lag) { return 60.0f * 44100.0f / (128.0f * static_cast<float>(lag)); }

// The live input as the host delivers it: 256-sample blocks of a 20 ms
// 1 kHz burst on every beat, or silence.
class LiveInput {
public:
    explicit LiveInput(double bpm) : mPeriod(bpm > 0 ? 60.0 * 44100.0 / bpm : 0) {}
    void Render(float* out, int n) {
        for (int i = 0; i < n; ++i, ++mFrame) {
            double const inBeat = mPeriod > 0 ? std::fmod(static_cast<double>(mFrame), mPeriod) : 1e9;
            out[i] = inBeat < 882 ? static_cast<float>(0.5 * std::sin(2 * M_PI * 1000 * inBeat / 44100)) : 0.0f;
        }
    }
    long mFrame = 0;

private:
    double mPeriod;
};

struct Detector {
    Module m;
    std::vector<float> block = std::vector<float>(256);
    long processed = 0;
    Detector() {
        m.Initialize();
        m.SetSampleRate(44100);
        m.SetMaxBufferSize(256);
    }
    // Runs whole blocks until `until` samples have gone in.
    void Run(LiveInput& input, long until) {
        orbel::test::RealtimeGuard guard;
        while (processed < until) {
            input.Render(block.data(), 256);
            m.Process(block.data(), 256);
            processed += 256;
        }
    }
};

}  // namespace

TEST(XSync, RangesAt44100) {
    Detector d;
    EXPECT_EQ(d.m.mCorrelationRange[0], 137);
    EXPECT_EQ(d.m.mCorrelationRange[1], 276);
    EXPECT_EQ(d.m.mIdleEngageTime, 176400);
    EXPECT_NEAR(TempoOfLag(137), 150.89f, 0.01f);
    EXPECT_NEAR(TempoOfLag(275), 75.17f, 0.01f);
    EXPECT_EQ(d.m.DetectedBPM(), 0.0f);
    EXPECT_TRUE(d.m.SignalPresent());
}

// Until the first ring is full the searched ring holds zeros: the first lag
// stays the candidate, and its tempo shows once the 139 lags are swept.
TEST(XSync, FirstSweepRunsOverAnEmptyRing) {
    Detector d;
    LiveInput clicks(120);
    d.Run(clicks, 17664);  // 138 values taken
    EXPECT_EQ(d.m.DetectedBPM(), 0.0f);
    d.Run(clicks, 17664 + 256);
    EXPECT_FLOAT_EQ(d.m.DetectedBPM(), TempoOfLag(137));
    d.Run(clicks, 4096 * 128 - 256);
    EXPECT_FLOAT_EQ(d.m.DetectedBPM(), TempoOfLag(137));
}

class XSyncTempo : public testing::TestWithParam<double> {};

// Measured from the first ring after the first switch, and again from the
// second ring after the second: one of the two lags around the beat period.
TEST_P(XSyncTempo, ClickTrainGivesTheLagsAroundItsPeriod) {
    double const bpm = GetParam();
    double const lag = 44100.0 * 60 / 128 / bpm;
    float const slow = TempoOfLag(static_cast<int>(std::ceil(lag)));
    float const fast = TempoOfLag(static_cast<int>(std::floor(lag)));
    Detector d;
    LiveInput clicks(bpm);
    for (long at : {12L * 44100 + 22050, 24L * 44100 + 22050}) {
        d.Run(clicks, at);
        float const detected = d.m.DetectedBPM();
        EXPECT_TRUE(detected == slow || detected == fast) << bpm << " BPM at " << at << ": " << detected;
        EXPECT_TRUE(d.m.SignalPresent());
    }
}

INSTANTIATE_TEST_SUITE_P(XSync, XSyncTempo, testing::Values(120.0, 90.0, 140.0, 76.0));

TEST(XSync, SilenceIsNoSignalAfterFourSeconds) {
    Detector d;
    LiveInput silence(0);
    d.Run(silence, 176400 - 256);
    EXPECT_TRUE(d.m.SignalPresent());
    d.Run(silence, 176400 + 256);
    EXPECT_FALSE(d.m.SignalPresent());
    EXPECT_FLOAT_EQ(d.m.DetectedBPM(), TempoOfLag(137));  // swept, over zeros
}

// After quiet the first louder sample restarts the analysis: the tempo reads 0
// until a new sweep completes.
TEST(XSync, ReturningSignalRestartsTheAnalysis) {
    Detector d;
    LiveInput clicks(120);
    d.Run(clicks, 13 * 44100);
    ASSERT_GT(d.m.DetectedBPM(), 100.0f);
    LiveInput silence(0);
    d.Run(silence, d.processed + 5 * 44100);
    EXPECT_FALSE(d.m.SignalPresent());
    EXPECT_GT(d.m.DetectedBPM(), 100.0f);  // the last tempo is kept while idle

    LiveInput back(120);
    d.Run(back, d.processed + 256);
    EXPECT_TRUE(d.m.SignalPresent());
    EXPECT_EQ(d.m.DetectedBPM(), 0.0f);
    d.Run(back, d.processed + 44100 / 2);
    EXPECT_GT(d.m.DetectedBPM(), 0.0f);
}

TEST(XSync, IdleCountSaturates) {
    Detector d;
    d.m.mIdleCounter = INT_MAX - 10;
    std::vector<float> zeros(256, 0.0f);
    {
        orbel::test::RealtimeGuard guard;
        d.m.Process(zeros.data(), 256);
    }
    EXPECT_EQ(d.m.mIdleCounter, INT_MAX);
    EXPECT_FALSE(d.m.SignalPresent());
}

TEST(XSync, UnpreparedModuleIgnoresInput) {
    Module m;
    std::vector<float> x(256, 0.5f);
    m.Process(x.data(), 256);
    EXPECT_EQ(m.mDecimateCount, 0);
    m.Initialize();
    m.Process(x.data(), 256);  // no rate yet: no lags, no tempo
    EXPECT_EQ(m.DetectedBPM(), 0.0f);
    m.Deinitialize();
    m.Process(x.data(), 256);
    EXPECT_FALSE(m.mInitialized);
}
