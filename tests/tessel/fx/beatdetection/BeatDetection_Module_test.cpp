#include "tessel/fx/beatdetection/BeatDetection_Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "BeatSignals.h"

using Orbel::Tessel::FX::BeatDetection::Module;
using namespace orbel::test::beats;

namespace {

struct Detector {
    Module m;
    explicit Detector(int frames = 0) {
        m.Initialize();
        if (frames > 0)
            m.SetInputLength(frames);
        m.SetInputSampleRate(44100);
    }
    void Feed(std::vector<float> const& l, std::vector<float> const& r, std::size_t chunk = 4096) {
        for (std::size_t at = 0; at < l.size(); at += chunk) {
            float const* in[2] = {l.data() + at, r.data() + at};
            m.Feed(in, static_cast<int>(std::min(chunk, l.size() - at)));
        }
    }
    void Feed(Song const& s) { Feed(s.left, s.right); }
    void FeedConstant(float v, int frames) {
        std::vector<float> x(static_cast<std::size_t>(frames), v);
        Feed(x, x);
    }
    std::vector<float> Onsets() const { return {m.mOnsetFunction.begin(), m.mOnsetFunction.begin() + m.mOnsetCount}; }
    // The grid with and without the off-beat check, from the same onsets.
    struct Grids {
        std::vector<int> raw, checked;
        float rawBpm = 0, bpm = 0;
    };
    Grids ExtractBoth() {
        Grids g;
        m.mPhaseCheck = false;
        m.ExtractBeats(g.raw, g.rawBpm);
        m.mPhaseCheck = true;
        m.ExtractBeats(g.checked, g.bpm);
        return g;
    }
};

bool IsCaseTempo(float bpm) {
    float const c = (bpm - 75.0f) / 0.2f;
    return c > -0.01f && c < 374.01f && std::fabs(c - std::round(c)) < 0.01f;
}

}  // namespace

TEST(BeatDetection, DerivedConstantsAt44100) {
    Detector d;
    EXPECT_EQ(d.m.mFirstBin, 2);
    EXPECT_EQ(d.m.mLastBin, 348);
    EXPECT_EQ(d.m.mSegmentLength, 2756);
    EXPECT_EQ(d.m.mSegmentStep, 1034);
    EXPECT_EQ(d.m.mWindow[0], 0.0f);
    EXPECT_EQ(d.m.mWindow[1023], 0.0f);
    EXPECT_FLOAT_EQ(d.m.mWindow[511], static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * 511 / 1023)));
}

TEST(BeatDetection, OnsetValuesStartAtTheFrameAfterAFullWindow) {
    Detector d;
    float const* none[2] = {nullptr, nullptr};
    d.m.Feed(none, 0);
    d.m.Feed(none, -5);
    EXPECT_EQ(d.m.mPendingSamples, 0);
    d.FeedConstant(0.5f, 1024);
    EXPECT_EQ(d.m.mOnsetCount, 0);
    d.FeedConstant(0.5f, 1);
    ASSERT_EQ(d.m.mOnsetCount, 1);
    EXPECT_GT(d.m.mOnsetFunction[0], 0.0f);  // the whole spectrum of the first window
    EXPECT_EQ(d.m.mOnsetFunction.size(), 1024u);
    d.FeedConstant(0.5f, 128 * 4);
    auto const onsets = d.Onsets();
    ASSERT_EQ(onsets.size(), 5u);
    for (std::size_t i = 1; i < onsets.size(); ++i)
        EXPECT_EQ(onsets[i], 0.0f) << i;  // constant input
}

TEST(BeatDetection, ChunkedFeedingGivesTheSameOnsetFunction) {
    Song const song = MakeSong(Kind::Drums, 120, 3);
    Detector whole, pieces;
    whole.Feed(song.left, song.right, song.left.size());
    pieces.Feed(song.left, song.right, 77);
    EXPECT_EQ(whole.m.mOnsetCount, (song.Frames() - 1025) / 128 + 1);
    EXPECT_EQ(whole.Onsets(), pieces.Onsets());
    // Growth by doubling from 1024 values keeps every value.
    EXPECT_EQ(whole.m.mOnsetFunction.size(), 2048u);
}

TEST(BeatDetection, SettersRestartFeeding) {
    Song const song = MakeSong(Kind::Clicks, 100, 2);
    Detector d(song.Frames());
    EXPECT_EQ(d.m.mOnsetFunction.size(), static_cast<std::size_t>(song.Frames() / 128 + 1));
    d.Feed(song);
    auto const first = d.Onsets();
    d.m.SetInputSampleRate(44100);
    EXPECT_EQ(d.m.mOnsetCount, 0);
    d.Feed(song);
    EXPECT_EQ(d.Onsets(), first);
    d.m.SetInputLength(song.Frames());
    d.Feed(song);
    EXPECT_EQ(d.Onsets(), first);
}

TEST(BeatDetection, UnpreparedModuleIgnoresInput) {
    Module m;
    std::vector<float> x(4096, 0.5f);
    float const* in[2] = {x.data(), x.data()};
    m.Feed(in, 4096);
    m.SetInputSampleRate(0);  // no rate: no segments
    std::vector<int> beats{1, 2};
    float bpm = 7;
    m.ExtractBeats(beats, bpm);
    EXPECT_TRUE(beats.empty());
    EXPECT_EQ(bpm, 0.0f);
    m.Initialize();
    m.SetInputSampleRate(0);
    m.Feed(in, 4096);
    m.ExtractBeats(beats, bpm);
    EXPECT_TRUE(beats.empty());
}

// Fewer than three segments cannot link two kept beats: the result is empty,
// whatever the progress made.
TEST(BeatDetection, TooShortInputsGiveNoBeats) {
    for (int hops : {0, 2067, 2068, 3101, 3102, 4135}) {
        Detector d;
        d.m.mOnsetFunction.assign(static_cast<std::size_t>(std::max(hops, 1)), 1.0f);
        d.m.mOnsetCount = hops;
        std::vector<int> beats{5};
        float bpm = 1;
        d.m.ExtractBeats(beats, bpm);
        EXPECT_TRUE(beats.empty()) << hops;
        EXPECT_EQ(bpm, 0.0f) << hops;
    }
    Detector enough;
    enough.m.mOnsetFunction.assign(4136, 0.0f);
    enough.m.mOnsetCount = 4136;  // three segments
    std::vector<int> beats;
    float bpm = 0;
    enough.m.ExtractBeats(beats, bpm);
    EXPECT_FALSE(beats.empty());
    EXPECT_TRUE(IsCaseTempo(bpm));
}

TEST(BeatDetection, ThirtySecondsMakeEightSegments) {
    Song const song = MakeSong(Kind::Clicks, 120, 30);
    Detector d(song.Frames());
    d.Feed(song);
    EXPECT_EQ(d.m.mOnsetCount, 10328);
    std::vector<int> beats;
    float bpm = 0;
    d.m.ExtractBeats(beats, bpm);
    EXPECT_NEAR(d.m.ExtractBeatsProgress(), 1.0f, 1e-5f);
    EXPECT_TRUE(std::is_sorted(beats.begin(), beats.end()));
    EXPECT_LT(beats.front(), 60 * 44100 / 120);  // less than one period in
    EXPECT_LT(beats.back(), 10328 * 128);
    // The onset function is kept, so a second run gives the same answer.
    std::vector<int> again;
    float bpmAgain = 0;
    d.m.ExtractBeats(again, bpmAgain);
    EXPECT_EQ(again, beats);
    EXPECT_EQ(bpmAgain, bpm);
}

TEST(BeatDetection, SilenceGivesZeroOnsetsAndACaseTempo) {
    Detector d;
    d.FeedConstant(0.0f, 30 * 44100);
    auto const onsets = d.Onsets();
    EXPECT_TRUE(std::all_of(onsets.begin(), onsets.end(), [](float v) { return v == 0.0f; }));
    std::vector<int> beats;
    float bpm = 0;
    d.m.ExtractBeats(beats, bpm);
    EXPECT_TRUE(IsCaseTempo(bpm));
    EXPECT_FALSE(beats.empty());
}

// A request made while nothing runs stops the next extraction after its first
// segment and is then cleared.
TEST(BeatDetection, AbortRequestEmptiesOneExtraction) {
    Song const song = MakeSong(Kind::Clicks, 120, 30);
    Detector d(song.Frames());
    d.Feed(song);
    d.m.ExtractBeatsAbort();
    std::vector<int> beats{1};
    float bpm = 1;
    d.m.ExtractBeats(beats, bpm);
    EXPECT_TRUE(beats.empty());
    EXPECT_EQ(bpm, 0.0f);
    EXPECT_FLOAT_EQ(d.m.ExtractBeatsProgress(), 1.0f / 8);
    EXPECT_FALSE(d.m.mAbortRequest.load());
    d.m.ExtractBeats(beats, bpm);
    EXPECT_NEAR(bpm, 120.0f, 0.01f);
}

// Generated songs with a known beat. The detector's grid trails the sounds by
// a constant offset (the onset shows when a sound enters the analysis window);
// after removing the best constant, every beat must lie within `tolerance`
// frames of the grid and map to the next grid point (no doubled or missing
// beat where segments join).
struct AccuracyCase {
    char const* name;
    Kind kind;
    double bpm;
    double factor;  // expected detected tempo / true tempo
    double noiseRms;
    double seconds;
    double tolerance;  // frames
    // Found at half tempo on the snares: the kick band moves it onto the kicks.
    bool onBackbeat = false;
};

void PrintTo(AccuracyCase const& c, std::ostream* os) { *os << c.name; }

class BeatAccuracy : public testing::TestWithParam<AccuracyCase> {};

TEST_P(BeatAccuracy, TempoAndGrid) {
    auto const& c = GetParam();
    Song const song = MakeSong(c.kind, c.bpm, c.seconds, c.noiseRms);
    Detector d(song.Frames());
    d.Feed(song);
    std::vector<int> beats;
    float bpm = 0;
    d.m.ExtractBeats(beats, bpm);
    ASSERT_GT(beats.size(), 10u);
    {
        // The off-beat check leaves a right grid exactly as found.
        std::vector<int> raw;
        float rawBpm = 0;
        d.m.mPhaseCheck = false;
        d.m.ExtractBeats(raw, rawBpm);
        d.m.mPhaseCheck = true;
        EXPECT_EQ(raw == beats, !c.onBackbeat);
        EXPECT_EQ(rawBpm, bpm);
        if (c.onBackbeat) {
            // Every beat on a kick: the even beats of the pattern.
            for (int b : beats) {
                double const k = (b + Module::kFrameSize / 2 - song.firstBeat) / song.period;
                EXPECT_EQ(std::lround(k) % 2, 0) << b;
            }
        }
    }

    EXPECT_NEAR(bpm, c.bpm * c.factor, 0.2);
    EXPECT_TRUE(IsCaseTempo(bpm)) << bpm;

    // Beats of the expected grid: every true beat, every other one at half
    // tempo, true beats and the points between at double tempo.
    double const gridPeriod = song.period / std::max(c.factor, 1.0);
    long const indexStep = c.factor < 1.0 ? std::lround(1.0 / c.factor) : 1;
    auto residual = [&](double frame) {
        double const x = frame - song.firstBeat;
        return x - std::round(x / gridPeriod) * gridPeriod;
    };
    auto [lo, hi] =
        std::minmax_element(beats.begin(), beats.end(), [&](int a, int b) { return residual(a) < residual(b); });
    double const offset = (residual(*lo) + residual(*hi)) / 2;
    double worst = 0;
    int badSteps = 0;
    long prev = 0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        double const x = beats[i] - offset - song.firstBeat;
        long const k = std::lround(x / gridPeriod);
        worst = std::max(worst, std::fabs(x - static_cast<double>(k) * gridPeriod));
        if (i > 0 && k - prev != indexStep)
            ++badSteps;
        prev = k;
    }
    RecordProperty("offset_frames", std::to_string(std::lround(offset)));
    RecordProperty("worst_frames", std::to_string(std::lround(worst)));
    std::printf("%s: bpm %.1f, offset %.0f frames, worst %.0f frames, %zu beats\n", c.name, bpm, offset, worst,
                beats.size());
    EXPECT_LE(worst, c.tolerance);
    EXPECT_EQ(badSteps, 0);
    EXPECT_LE(offset, 0.0);
    EXPECT_GE(offset, -1024.0 - c.tolerance);
}

// Tolerances: 128 frames (one hop) on the tempo grid. The 70 BPM drum pattern
// starts its first two segments on the neighbouring 139.8 case, which the
// path allows (tempo changes under 1 BPM cost nothing). Off the grid the
// nearest case is up to 0.1 BPM away and, after the last kept segment, the
// grid is extrapolated with the last segment's period over about 12 s.
INSTANTIATE_TEST_SUITE_P(BeatDetection, BeatAccuracy,
                         testing::Values(AccuracyCase{"Clicks100", Kind::Clicks, 100.0, 1, 0, 30, 128},
                                         AccuracyCase{"Clicks120", Kind::Clicks, 120.0, 1, 0, 30, 128},
                                         AccuracyCase{"Clicks140_2", Kind::Clicks, 140.2, 1, 0, 30, 128},
                                         AccuracyCase{"Clicks123_5", Kind::Clicks, 123.5, 1, 0, 30, 1340},
                                         AccuracyCase{"Clicks160", Kind::Clicks, 160.0, 0.5, 0, 30, 128},
                                         AccuracyCase{"Clicks70", Kind::Clicks, 70.0, 2, 0, 30, 128},
                                         AccuracyCase{"Drums100", Kind::Drums, 100.0, 1, 0, 30, 128},
                                         AccuracyCase{"Drums120", Kind::Drums, 120.0, 1, 0, 60, 128},
                                         AccuracyCase{"Drums140_2", Kind::Drums, 140.2, 1, 0, 30, 128},
                                         AccuracyCase{"Drums123_5", Kind::Drums, 123.5, 1, 0, 30, 1340},
                                         AccuracyCase{"Drums160", Kind::Drums, 160.0, 0.5, 0, 30, 128, true},
                                         AccuracyCase{"Drums70", Kind::Drums, 70.0, 2, 0, 30, 192},
                                         AccuracyCase{"DrumsWithNoise126", Kind::Drums, 126.0, 1, 0.1, 30, 128}),
                         [](auto const& info) { return std::string(info.param.name); });

// Patterns whose off-beat is louder in the onset signal than the downbeat
// kick. Without the kick-band check the grid lands half a beat out; with it
// every beat lies within 20 ms of the true beat. Errors are taken at the
// centre of the analysis window a beat's frame opens.
struct OffbeatCase {
    char const* name;
    Kind kind;
    double bpm;
    double noiseRms;
};

void PrintTo(OffbeatCase const& c, std::ostream* os) { *os << c.name; }

class OffbeatGrid : public testing::TestWithParam<OffbeatCase> {};

double WorstErrorMs(std::vector<int> const& beats, Song const& song) {
    double worst = 0;
    for (int b : beats) {
        double const x = b + Module::kFrameSize / 2 - song.firstBeat;
        double const e = x - std::round(x / song.period) * song.period;
        worst = std::max(worst, std::fabs(e));
    }
    return worst / 44.1;
}

TEST_P(OffbeatGrid, MovesOntoTheBeat) {
    auto const& c = GetParam();
    Song const song = MakeSong(c.kind, c.bpm, 30, c.noiseRms, 7);
    Detector d(song.Frames());
    d.Feed(song);
    auto const [raw, checked, rawBpm, bpm] = d.ExtractBoth();

    double const halfBeatMs = song.period / 2 / 44.1;
    std::printf("%s: bpm %.1f, raw worst %.1f ms, checked worst %.1f ms (half beat %.0f ms)\n", c.name, bpm,
                WorstErrorMs(raw, song), WorstErrorMs(checked, song), halfBeatMs);
    EXPECT_NEAR(bpm, c.bpm, 0.2);
    EXPECT_EQ(bpm, rawBpm);
    EXPECT_GT(WorstErrorMs(raw, song), 0.5 * halfBeatMs) << "the pattern no longer fools the onset signal";
    EXPECT_LE(WorstErrorMs(checked, song), 20.0);
    EXPECT_LE(std::abs(static_cast<long>(checked.size()) - static_cast<long>(raw.size())), 1);
}

INSTANTIATE_TEST_SUITE_P(BeatDetection, OffbeatGrid,
                         testing::Values(OffbeatCase{"Stab80", Kind::OffbeatStab, 80.0, 0.02},
                                         OffbeatCase{"Stab124", Kind::OffbeatStab, 124.0, 0.05},
                                         OffbeatCase{"Stab146", Kind::OffbeatStab, 146.0, 0.02},
                                         OffbeatCase{"OpenHats96", Kind::OpenHats, 96.0, 0.02},
                                         OffbeatCase{"OpenHats128", Kind::OpenHats, 128.0, 0.05},
                                         OffbeatCase{"OneDrop76", Kind::OneDrop, 76.0, 0.02},
                                         OffbeatCase{"OneDrop140", Kind::OneDrop, 140.0, 0.05}),
                         [](auto const& info) { return std::string(info.param.name); });

// Without a kick band to judge by, the grid stays as the onsets put it.
TEST(BeatDetection, NoKickBandKeepsTheGrid) {
    for (bool silence : {false, true}) {
        Song const song = silence ? MakeSong(Kind::Clicks, 120, 30, 0.0) : MakeSong(Kind::HatsOnly, 118, 30, 0.02);
        Detector d(song.Frames());
        if (silence)
            d.FeedConstant(0.0f, song.Frames());
        else
            d.Feed(song);
        auto const g = d.ExtractBoth();
        EXPECT_EQ(g.raw, g.checked) << (silence ? "silence" : "hats only");
        EXPECT_EQ(g.rawBpm, g.bpm);
    }
}
