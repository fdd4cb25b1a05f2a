/*
 * Measures synthetic stereo signals whose RMS is known in closed form. The module sums the two
 * channels and follows the RMS of the sum, and Level returns the highest reading since the last
 * call and clears it. A further test shows that input longer than the module's buffer gives the
 * same result as input that fits.
 */
#include "tessel/zenta/autolevel/AutoLevel_Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using Orbel::Tessel::FX::Zenta::AutoLevel::Module;

struct LevelCase {
    char const* name;
    double expected;  // RMS of left + right
    std::function<void(std::vector<float>&, std::vector<float>&)> make;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LevelCase. Failures then print the case name.
void PrintTo(LevelCase const& c, std::ostream* os) { *os << c.name; }

namespace {

void Fill(std::vector<float>& l, std::vector<float>& r, double al, double ar, double hz) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        double const s = std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100);
        l[i] = static_cast<float>(al * s);
        r[i] = static_cast<float>(ar * s);
    }
}

}  // namespace

class AutoLevelFigures : public testing::TestWithParam<LevelCase> {};

// Ten seconds of each signal, fed in 100000-frame pieces as song analysis does.
TEST_P(AutoLevelFigures, LevelOfKnownSignals) {
    auto const& c = GetParam();
    std::vector<float> l(441000), r(441000);
    c.make(l, r);
    Module level;
    level.Initialize();
    level.SetSampleRate(44100);
    level.SetMaxBufferSize(100000);
    EXPECT_EQ(level.Level(), 0.0f);
    // Four full pieces, then a last one of 41000 frames.
    for (std::size_t at = 0; at < l.size(); at += 100000) {
        float const* in[2] = {l.data() + at, r.data() + at};
        level.Process(in, static_cast<int>(std::min<std::size_t>(100000, l.size() - at)));
    }
    float const measured = level.Level();
    // The tolerance is relative, so the opposite-phase case, expected at 0, must measure exactly
    // 0. Its channels cancel sample by sample.
    EXPECT_NEAR(measured, c.expected, 0.02 * c.expected);  // the loudest 1.2 s of noise is a little louder
    // Reading clears the running maximum but leaves the figure in mLevel.
    EXPECT_EQ(level.mLevel, measured);
    EXPECT_EQ(level.Level(), 0.0f);  // read once, then cleared
}

INSTANTIATE_TEST_SUITE_P(
    AutoLevel, AutoLevelFigures,
    testing::Values(
        // The channels are summed, not averaged.
        LevelCase{"ConstantQuarter", 0.5,
                  [](auto& l, auto& r) { l.assign(l.size(), 0.25f), r.assign(r.size(), 0.25f); }},
        LevelCase{"Sine1kHzHalf", 0.5 * 2 / std::sqrt(2.0), [](auto& l, auto& r) { Fill(l, r, 0.5, 0.5, 1000); }},
        LevelCase{"Sine100HzLeftOnly", 0.8 / std::sqrt(2.0), [](auto& l, auto& r) { Fill(l, r, 0.8, 0.0, 100); }},
        LevelCase{"SineOppositePhase", 0.0, [](auto& l, auto& r) { Fill(l, r, 0.5, -0.5, 440); }},
        LevelCase{"UniformNoise", 0.3 * std::sqrt(2.0 / 3.0),
                  [](auto& l, auto& r) {
                      // One generator fills both channels in turn, so they are uncorrelated and
                      // their variances add: 2 * 0.3 * 0.3 / 3 = 0.06, whose root is about 0.245.
                      std::mt19937 rng(3);
                      std::uniform_real_distribution<float> d(-0.3f, 0.3f);
                      for (auto& v : l)
                          v = d(rng);
                      for (auto& v : r)
                          v = d(rng);
                  }}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(AutoLevel, InputsLongerThanTheBufferAreMeasuredWhole) {
    std::vector<float> l(1000), r(1000);
    Fill(l, r, 0.3, 0.1, 500);
    Module pieces, whole;
    for (Module* m : {&pieces, &whole}) {
        m->Initialize();
        m->SetSampleRate(44100);
    }
    pieces.SetMaxBufferSize(256);
    whole.SetMaxBufferSize(1000);
    float const* in[2] = {l.data(), r.data()};
    pieces.Process(in, 1000);
    whole.Process(in, 1000);
    // The envelopes must be identical, not just close: 1000 frames through a 256-frame buffer have
    // to step the follower exactly as one pass does.
    EXPECT_EQ(pieces.mRMS.mFollower.mEnvelope, whole.mRMS.mFollower.mEnvelope);
    EXPECT_GT(pieces.Level(), 0.0f);
    Module unsized;
    unsized.Initialize();
    unsized.Process(in, 1000);  // no buffer: nothing measured
    EXPECT_EQ(unsized.Level(), 0.0f);
}
