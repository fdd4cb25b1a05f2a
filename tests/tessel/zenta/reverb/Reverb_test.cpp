/*
 * Checks a reverb section built around a separate reverb core, with a forward and a reverse mode.
 * Forward mode must equal the bare core at the same settings. In reverse mode the wet sound is
 * scaled by a ramp that climbs over each beat and drops to 0 at the next, which ties the output to
 * the beat length and phase derived from tempo, bar position and sample rate. Later tests follow
 * the tail through switch-off in the effect chain, a reset, and a deinitialize with a fresh start.
 */
#include "tessel/zenta/reverb/Reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/engine/FXSection.h"

namespace Zenta = Orbel::Tessel::FX::Zenta;
using Zenta::Engine::FXSection;
using Zenta::Reverb::Stereo;
namespace ReverbNimbo = Orbel::Tessel::FX::ReverbNimbo;

namespace {

constexpr int kBlock = 256;

struct Section {
    Stereo reverb;
    explicit Section(float rate = 44100.0f) {
        reverb.Initialize();
        reverb.SetMaxBufferSize(kBlock);
        reverb.SetSampleRate(rate);
    }
};

std::vector<float> Noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// Being a template, it drives the section and the bare core through identical block boundaries.
// Input lengths must be multiples of kBlock, because every call processes a full block.
template <typename T>
void RunBlocks(T& effect, std::vector<float>& l, std::vector<float>& r, std::vector<float> const& xl,
               std::vector<float> const& xr) {
    l.resize(xl.size());
    r.resize(xr.size());
    for (std::size_t i = 0; i < xl.size(); i += kBlock) {
        float const* in[2] = {xl.data() + i, xr.data() + i};
        float* out[2] = {l.data() + i, r.data() + i};
        orbel::test::RealtimeGuard guard;
        effect.Process(in, out, kBlock);
    }
}

}  // namespace

TEST(ZentaReverb, StartsWithTheColourLowPassAndNoBeat) {
    Section s;
    // 0.343 is 0.7 cubed; the bare cores below are given Color(0.7) to match the section.
    EXPECT_FLOAT_EQ(s.reverb.mCore.mColor, 0.343f);
    EXPECT_EQ(s.reverb.mBeatLength, 0);
    EXPECT_EQ(s.reverb.mPhase, 0);
}

TEST(ZentaReverb, BeatLengthAndPhaseFollowTheTempoAndBar) {
    struct Case {
        float bpm, measurePos;
        int beat, phase;
    };
    // A beat is rate x 60 / bpm, rounded: 128 BPM gives 20671.875, so 20672. The phase is the
    // fractional part of measurePos x 4 beats, times that length: 0.26 x 4 = 1.04, and 0.04 x
    // 20672 rounds to 827. A tempo of zero or below gives no beat and phase 0.
    Case const cases[] = {
        {120.0f, 0.0f, 22050, 0}, {120.0f, 0.3f, 22050, 4410},  // 1.2 beats into the bar
        {120.0f, 1.0f, 22050, 0}, {100.0f, 0.1f, 26460, 10584}, {128.0f, 0.26f, 20672, 827}, {0.0f, 0.5f, 0, 0},
        {-90.0f, 0.5f, 0, 0},     {1e-9f, 0.5f, 1073741824, 0},  // cut to a length an int holds
    };
    Section s;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.bpm);
        s.reverb.SetBPM(c.bpm, 0, c.measurePos);
        EXPECT_EQ(s.reverb.mBeatLength, c.beat);
        EXPECT_EQ(s.reverb.mPhase, c.phase);
    }
}

TEST(ZentaReverb, SampleRateChangeRescalesThePhaseIn64Bits) {
    Section s;
    s.reverb.SetBPM(1.0f, 0, 0.99f);  // a stopped platter: 2646000-sample beats
    ASSERT_EQ(s.reverb.mBeatLength, 2646000);
    ASSERT_EQ(s.reverb.mPhase, 2540160);
    s.reverb.SetSampleRate(48000.0f);
    EXPECT_EQ(s.reverb.mBeatLength, 2880000);
    // 2540160 x (2880000 >> 3) / (2646000 >> 3): the product needs 40 bits.
    EXPECT_EQ(s.reverb.mPhase, 2764800);

    Section fresh;
    // With an old beat length of 0 the divisor in the formula above would be 0 too, so there is
    // nothing to rescale.
    fresh.reverb.SetSampleRate(48000.0f);  // no beat before: phase 0
    EXPECT_EQ(fresh.reverb.mPhase, 0);
}

TEST(ZentaReverb, ForwardModeIsTheCoreAtTheSectionsMix) {
    std::vector<float> const xl = Noise(16 * kBlock, 1), xr = Noise(16 * kBlock, 2);
    Section s;
    s.reverb.ReverbTime(3.0f);
    s.reverb.DryWetMix(0.3f);
    // Forward mode takes nothing from the beat: the bare core is given no tempo, and the outputs
    // must still be equal.
    s.reverb.SetBPM(120.0f, 0, 0.3f);
    ReverbNimbo::Stereo core;
    core.Initialize();
    core.SetSampleRate(44100.0f);
    core.SetMaxBufferSize(kBlock);
    core.Color(0.7f);
    core.DecayTime(3.0f);
    core.Mix(0.3f);
    std::vector<float> l, r, el, er;
    RunBlocks(s.reverb, l, r, xl, xr);
    RunBlocks(core, el, er, xl, xr);
    EXPECT_EQ(l, el);
    EXPECT_EQ(r, er);
}

TEST(ZentaReverb, ReverseSwellsTheWetSoundOverEveryBeat) {
    // 120 BPM: 22050-sample beats, starting 4410 samples into one; past one wrap.
    std::vector<float> const xl = Noise(128 * kBlock, 3), xr = Noise(128 * kBlock, 4);
    float const mix = 0.6f;
    Section s;
    s.reverb.ReverbTime(2.0f);
    s.reverb.DryWetMix(mix);
    s.reverb.Reverse(true);
    s.reverb.SetBPM(120.0f, 0, 0.3f);
    ReverbNimbo::Stereo wet;  // the network alone, as reverse mode runs it
    wet.Initialize();
    wet.SetSampleRate(44100.0f);
    wet.SetMaxBufferSize(kBlock);
    wet.Color(0.7f);
    wet.DecayTime(2.0f);
    wet.Mix(1.0f);
    std::vector<float> l, r, wl, wr;
    RunBlocks(s.reverb, l, r, xl, xr);
    RunBlocks(wet, wl, wr, xl, xr);

    float const boost = Orbel::Tessel::TK::dB2Linear(3.0f);
    float maxRamp = 0.0f;
    for (std::size_t i = 0; i < xl.size(); ++i) {
        // The phase steps on before it is used, so the first sample already has 4411.
        int const phase = static_cast<int>((4410 + i + 1) % 22050);
        float const ramp = static_cast<float>(phase) / 22050.0f;
        maxRamp = std::max(maxRamp, ramp);
        ASSERT_NEAR(l[i], (1.0f - mix) * xl[i] + mix * ramp * wl[i] * boost, 2e-6f) << i;
        ASSERT_NEAR(r[i], (1.0f - mix) * xr[i] + mix * ramp * wr[i] * boost, 2e-6f) << i;
    }
    // The ramp peaks one step short of 1, since the phase wraps to 0 instead of reaching 22050.
    EXPECT_FLOAT_EQ(maxRamp, 22049.0f / 22050.0f);
    // Where the beat turns, only the dry part is left.
    std::size_t const turn = 22050 - 4410 - 1;
    // At i = 17639 the phase is (4410 + 17639 + 1) % 22050 = 0, which mutes the wet part.
    EXPECT_FLOAT_EQ(l[turn], (1.0f - mix) * xl[turn]);
}

TEST(ZentaReverb, ReverseWithoutATempoKeepsOnlyTheDryPart) {
    std::vector<float> const xl = Noise(4 * kBlock, 5), xr = Noise(4 * kBlock, 6);
    Section s;
    s.reverb.DryWetMix(0.25f);
    s.reverb.Reverse(true);
    std::vector<float> l, r;
    RunBlocks(s.reverb, l, r, xl, xr);
    for (std::size_t i = 0; i < xl.size(); ++i) {
        // No tempo was set, so the beat length is 0 and the ramp stays at 0. What remains is the
        // dry share, 1 - 0.25.
        ASSERT_EQ(l[i], 0.75f * xl[i]);
        ASSERT_EQ(r[i], 0.75f * xr[i]);
    }
}

TEST(ZentaReverb, RingsOnInItsSlotAfterSwitchOffAndFadesOut) {
    FXSection fx;
    fx.Initialize();
    fx.SetSampleRate(44100.0f);
    fx.SetMaxBufferSize(kBlock);
    auto* reverb = dynamic_cast<Zenta::Engine::ProxyImpl<Stereo>*>(fx.mChain[FXSection::kFXReverb].pProxy.get());
    // The cast gives null if the slot holds another type, and the next lines dereference the
    // result.
    ASSERT_NE(reverb, nullptr);
    reverb->pModule->ReverbTime(14.0f);
    reverb->pModule->DryWetMix(1.0f);
    fx.EnableFX(FXSection::kFXReverb, true);
    std::vector<float> const noise = Noise(kBlock, 7);
    std::vector<float> l(kBlock), r(kBlock);
    double early = 0.0, late = 0.0;
    // Two seconds are 88200 samples, or 344 whole blocks and a part. The last two blocks begin 346
    // and 347 blocks after switch-off, the earlier at sample 88576, past the end of the fade.
    int const blocks = 88200 / kBlock + 4;  // the last two start after the fade
    for (int b = 0; b < 8 + blocks; ++b) {
        if (b < 8) {
            // Process works in place, so the buffers hold the previous output and must be refilled
            // for each block.
            l = noise;
            r = noise;
        } else {
            std::fill(l.begin(), l.end(), 0.0f);
            std::fill(r.begin(), r.end(), 0.0f);
        }
        if (b == 8)
            fx.EnableFX(FXSection::kFXReverb, false);
        fx.SetBPM(120.0f, b * kBlock, 0.0f);
        float* io[2] = {l.data(), r.data()};
        {
            orbel::test::RealtimeGuard guard;
            fx.Process(io, kBlock);
        }
        for (int j = 0; j < kBlock; ++j) {
            ASSERT_TRUE(std::isfinite(l[j]));
            if (b >= 8 && b < 16)
                early += std::fabs(l[j]);
            if (b >= 8 + blocks - 2)
                late += std::fabs(l[j]);
        }
    }
    EXPECT_GT(early, 1.0);  // the tail is heard
    EXPECT_EQ(late, 0.0);   // and is gone after the two-second fade
}

TEST(ZentaReverb, ResetSilencesTheTailAndDeinitializedReverbPassesThrough) {
    std::vector<float> const x = Noise(8 * kBlock, 8), silence(8 * kBlock, 0.0f);
    Section s;
    s.reverb.ReverbTime(14.0f);
    s.reverb.DryWetMix(0.5f);
    std::vector<float> l, r;
    RunBlocks(s.reverb, l, r, x, x);
    s.reverb.Reset();
    for (bool reverse : {false, true}) {
        s.reverb.Reverse(reverse);
        RunBlocks(s.reverb, l, r, silence, silence);
        EXPECT_EQ(l, silence);
        EXPECT_EQ(r, silence);
    }

    s.reverb.Deinitialize();
    for (bool reverse : {false, true}) {
        s.reverb.Reverse(reverse);
        // The mix is still 0.5 here, yet the output must equal the input in both modes.
        RunBlocks(s.reverb, l, r, x, x);
        EXPECT_EQ(l, x);
    }
    // A new life cycle works as the first.
    s.reverb.Initialize();
    s.reverb.SetMaxBufferSize(kBlock);
    s.reverb.SetSampleRate(44100.0f);
    // The loop above ended with reverse on.
    s.reverb.Reverse(false);
    RunBlocks(s.reverb, l, r, x, x);
    // A copy of the input would mean that the reverb had stayed in its pass-through state.
    EXPECT_NE(l, x);
}
