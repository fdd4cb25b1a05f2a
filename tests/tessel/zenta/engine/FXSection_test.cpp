/*
 * Tests the chain of ten effect slots: what each slot holds, the order in which slots run, and
 * what switching them on and off does to the audio. A slot has a wrapper that owns its effect and
 * a proxy that points at the same object. Some tests run the real effects; others replace single
 * slots with a FakeEffect of known arithmetic that counts its calls. Section prepares the chain
 * and renders constant blocks in place, so a single sample can tell which slots ran.
 */
#include "tessel/zenta/engine/FXSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/fx/compressornimbo/CompressorNimbo.h"
#include "tessel/zenta/autowah/AutoWah.h"
#include "tessel/zenta/crusher/Crusher.h"
#include "tessel/zenta/delay/Delay.h"
#include "tessel/zenta/filter/Filter.h"
#include "tessel/zenta/flanger/Flanger.h"
#include "tessel/zenta/fuzz/Fuzz.h"
#include "tessel/zenta/phaser/Phaser.h"
#include "tessel/zenta/reverb/Reverb.h"
#include "tessel/zenta/stutter/Stutter.h"

namespace Zenta = Orbel::Tessel::FX::Zenta;
using Zenta::Engine::FXSection;
using Zenta::Engine::ProxyImpl;
using Zenta::Engine::TesselWrapperImpl;
using Zenta::Engine::TesselWrapperImplBPM;

namespace {

constexpr int kBlock = 256;

// out = in * mul + add, counting what the section asks of it.
struct FakeEffect {
    float mul = 1.0f;
    float add = 0.0f;
    int resets = 0;
    int processes = 0;
    // The -1 values mean that SetBPM was never called; the tests pass no negative tempo, position
    // or phase.
    float bpm = -1.0f;
    int position = -1;
    float phase = -1.0f;

    void Initialize() {}
    void Deinitialize() {}
    void SetSampleRate(float) {}
    void SetMaxBufferSize(int) {}
    void Reset() { ++resets; }
    void Process(float const** in, float** out, int n) {
        ++processes;
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < n; ++j)
                out[c][j] = in[c][j] * mul + add;
    }
    void SetBPM(float b, int p, float ph) {
        bpm = b;
        position = p;
        phase = ph;
    }
};

// Replaces the effect in a slot but leaves the slot's on/off state and tail settings alone. The
// wrapper takes ownership, so the raw pointer is fetched before the move and is valid only as long
// as that wrapper lives. The Wrapper argument decides whether the fake is told the tempo.
template <template <typename> class Wrapper>
FakeEffect* Install(FXSection& fx, int slot) {
    auto effect = std::make_unique<FakeEffect>();
    FakeEffect* raw = effect.get();
    fx.mChain[slot].pProxy = std::make_unique<ProxyImpl<FakeEffect>>(raw);
    fx.mChain[slot].pWrapper = std::make_unique<Wrapper<FakeEffect>>(std::move(effect));
    return raw;
}

// The rate is set before any fake is installed, so tail lengths in samples are already worked out
// for 44100 Hz.
struct Section {
    FXSection fx;
    std::vector<float> l = std::vector<float>(kBlock), r = std::vector<float>(kBlock);
    Section() {
        fx.Initialize();
        fx.SetSampleRate(44100.0f);
        fx.SetMaxBufferSize(kBlock);
    }
    void Render(float value) {
        std::fill(l.begin(), l.end(), value);
        std::fill(r.begin(), r.end(), value);
        float* io[2] = {l.data(), r.data()};
        orbel::test::RealtimeGuard guard;
        fx.Process(io, kBlock);
    }
};

// Pairs the effect class expected in a slot with whether its wrapper must pass on the tempo.
template <typename T, bool Tempo>
struct SlotSpec {
    using Type = T;
    static constexpr bool kTempo = Tempo;
};

using Slots =
    std::tuple<SlotSpec<Zenta::Crusher::Stereo, false>, SlotSpec<Zenta::Stutter::Stereo, true>,
               SlotSpec<Zenta::Filter::Stereo, false>, SlotSpec<Zenta::Flanger::Stereo, false>,
               SlotSpec<Zenta::Delay::Stereo, true>, SlotSpec<Zenta::Reverb::Stereo, true>,
               SlotSpec<Zenta::AutoWah::Stereo, true>, SlotSpec<Zenta::Fuzz::Stereo, false>,
               SlotSpec<Zenta::Phaser::Stereo, true>, SlotSpec<Orbel::Tessel::FX::CompressorNimbo::Stereo, false>>;

// The slot number is a template argument because the expected class differs from slot to slot. The
// neighbour's class is taken modulo 10, so slot 9 is checked against slot 0's.
template <std::size_t I>
void CheckSlot(FXSection& fx) {
    using SlotCase = std::tuple_element_t<I, Slots>;
    using T = typename SlotCase::Type;
    auto const& slot = fx.mChain[I];
    SCOPED_TRACE(I);
    EXPECT_TRUE(slot.mBypass);
    // Only delay and reverb, slots 4 and 5, ring on after being switched off.
    EXPECT_EQ(slot.mTailLengthMs, (I == 4 || I == 5) ? 2000.0f : 0.0f);
    auto* proxy = dynamic_cast<ProxyImpl<T>*>(slot.pProxy.get());
    ASSERT_NE(proxy, nullptr);
    auto* wrapper = dynamic_cast<TesselWrapperImpl<T>*>(slot.pWrapper.get());
    ASSERT_NE(wrapper, nullptr);
    // Both must refer to one object, or settings made through the proxy would miss the effect that
    // is heard.
    EXPECT_EQ(proxy->pModule, wrapper->mpModule.get());
    EXPECT_TRUE(proxy->pModule->mInitialized);
    EXPECT_EQ(proxy->pModule->mSampleRate, 44100.0f);
    // The plain wrapper cast above has to succeed for tempo slots as well; this one must succeed
    // for them alone.
    EXPECT_EQ(dynamic_cast<TesselWrapperImplBPM<T>*>(slot.pWrapper.get()) != nullptr, SlotCase::kTempo);
    // The next slot's class is not reachable through this proxy.
    using Other = typename std::tuple_element_t<(I + 1) % 10, Slots>::Type;
    EXPECT_EQ(dynamic_cast<ProxyImpl<Other>*>(slot.pProxy.get()), nullptr);
}

// A failed ASSERT returns only from its own CheckSlot call, so the remaining slots are still
// checked.
template <std::size_t... I>
void CheckSlots(FXSection& fx, std::index_sequence<I...>) {
    (CheckSlot<I>(fx), ...);
}

}  // namespace

TEST(FXSection, InitializeCreatesTheTenEffectsOffInSlotOrder) {
    Section s;
    CheckSlots(s.fx, std::make_index_sequence<10>{});
}

TEST(FXSection, ChainWithEverySlotOffLeavesAudioUnchanged) {
    Section s;
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> l(kBlock), r(kBlock);
    for (int j = 0; j < kBlock; ++j) {
        l[j] = d(rng);
        r[j] = d(rng);
    }
    auto const l0 = l, r0 = r;
    float* io[2] = {l.data(), r.data()};
    {
        orbel::test::RealtimeGuard guard;
        s.fx.Process(io, kBlock);
    }
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
}

TEST(FXSection, ChainWithEverySlotOnStaysFinite) {
    Section s;
    for (int t = 0; t < FXSection::kNumFX; ++t)
        s.fx.EnableFX(static_cast<FXSection::FXType>(t), true);
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> l(kBlock), r(kBlock);
    for (int b = 0; b < 64; ++b) {
        for (int j = 0; j < kBlock; ++j) {
            l[j] = d(rng);
            r[j] = d(rng);
        }
        float* io[2] = {l.data(), r.data()};
        // At 1 BPM a beat lasts 2646000 frames, which puts tempo-based times at an extreme; the
        // jump to 128 then comes while the effects hold signal. The input is fresh in each block,
        // so anything that builds up does so inside the effects.
        s.fx.SetBPM(b < 8 ? 1.0f : 128.0f, b * kBlock, 0.01f * static_cast<float>(b % 100));
        {
            orbel::test::RealtimeGuard guard;
            s.fx.Process(io, kBlock);
        }
        for (int j = 0; j < kBlock; ++j)
            ASSERT_TRUE(std::isfinite(l[j]) && std::isfinite(r[j])) << b << " " << j;
    }
}

TEST(FXSection, SlotsRunInOrderAndOnlyTempoSlotsHearTheTempo) {
    Section s;
    FakeEffect* first = Install<TesselWrapperImpl>(s.fx, 0);
    FakeEffect* tempo = Install<TesselWrapperImplBPM>(s.fx, 1);
    FakeEffect* last = Install<TesselWrapperImpl>(s.fx, 9);
    // Doubling first and adding last makes the order visible: the other way round, 3 would become
    // (3 + 1) x 2 = 8.
    first->mul = 2.0f;
    last->add = 1.0f;
    for (int t : {0, 1, 9})
        s.fx.EnableFX(static_cast<FXSection::FXType>(t), true);
    s.fx.EnableFX(static_cast<FXSection::FXType>(10), true);  // outside the chain: ignored
    s.fx.EnableFX(static_cast<FXSection::FXType>(-1), false);
    s.fx.SetBPM(128.0f, 777, 0.25f);
    s.Render(3.0f);
    EXPECT_EQ(s.l[0], 7.0f);  // (3 x 2) + 1
    EXPECT_EQ(s.r[kBlock - 1], 7.0f);
    EXPECT_EQ(first->bpm, -1.0f);
    EXPECT_EQ(tempo->bpm, 128.0f);
    EXPECT_EQ(tempo->position, 777);
    EXPECT_EQ(tempo->phase, 0.25f);
}

TEST(FXSection, SwitchingOnAlwaysResets) {
    Section s;
    FakeEffect* e = Install<TesselWrapperImpl>(s.fx, 2);
    s.fx.EnableFX(FXSection::kFXFilter, true);
    s.fx.EnableFX(FXSection::kFXFilter, true);
    // The second call finds the slot already on and must reset it all the same.
    EXPECT_EQ(e->resets, 2);
}

TEST(FXSection, SlotWithoutTailIsDryInTheNextBlock) {
    Section s;
    FakeEffect* e = Install<TesselWrapperImpl>(s.fx, 0);
    e->add = 1.0f;
    s.fx.EnableFX(FXSection::kFXCrusher, true);
    s.Render(0.5f);
    EXPECT_EQ(s.l[0], 1.5f);
    s.fx.EnableFX(FXSection::kFXCrusher, false);
    s.Render(0.5f);
    EXPECT_EQ(s.l[0], 0.5f);
    EXPECT_EQ(s.r[kBlock - 1], 0.5f);
    // The count stays at the one block rendered while on: without a tail the effect is not even
    // run after switching off.
    EXPECT_EQ(e->processes, 1);
}

TEST(FXSection, SwitchedOffDelayRingsOnFadingLinearlyOverTwoSeconds) {
    Section s;
    FakeEffect* ring = Install<TesselWrapperImplBPM>(s.fx, 4);
    ring->add = 1.0f;  // rings at 1 whatever it is fed
    s.fx.EnableFX(FXSection::kFXDelay, true);
    s.Render(0.0f);
    s.fx.EnableFX(FXSection::kFXDelay, false);
    int const total = s.fx.mChain[4].mTailSamplesTot;
    ASSERT_EQ(total, 88200);

    int k = 0;
    // 88200 / 256 is 344 whole blocks and 136 frames. Two more blocks cover the partial one and
    // one that lies wholly after the fade.
    int const blocks = total / kBlock + 2;
    for (int b = 0; b < blocks; ++b) {
        s.Render(0.0f);
        for (int j = 0; j < kBlock; ++j, ++k) {
            // The gain is 1 at frame 0, 0.5 at 44100 and 1 / 88200 at the last tail frame. The
            // comparison is exact, so a gain built up by repeated subtraction could fail here
            // through rounding.
            float const g = k < total ? static_cast<float>(total - k) / static_cast<float>(total) : 0.0f;
            ASSERT_EQ(s.l[j], g) << "frame " << k;
            ASSERT_EQ(s.r[j], g) << "frame " << k;
        }
    }
    // Once faded, the slot is skipped: the effect stands still.
    EXPECT_EQ(ring->processes, 1 + (total + kBlock - 1) / kBlock);
}

TEST(FXSection, SwitchingOffTwiceEndsTheTail) {
    Section s;
    FakeEffect* ring = Install<TesselWrapperImplBPM>(s.fx, 5);
    ring->add = 1.0f;
    s.fx.EnableFX(FXSection::kFXReverb, true);
    s.fx.EnableFX(FXSection::kFXReverb, false);
    s.Render(0.0f);
    // The first tail frame still has full gain.
    EXPECT_EQ(s.l[0], 1.0f);
    s.fx.EnableFX(FXSection::kFXReverb, false);
    s.Render(0.0f);
    EXPECT_EQ(s.l[0], 0.0f);
    // The one call is the tail block; the second switch-off drops what was left of the two
    // seconds.
    EXPECT_EQ(ring->processes, 1);
}

TEST(FXSection, DeinitializeReleasesTheSlots) {
    Section s;
    s.fx.Deinitialize();
    for (auto const& slot : s.fx.mChain) {
        EXPECT_EQ(slot.pWrapper, nullptr);
        EXPECT_EQ(slot.pProxy, nullptr);
    }
    s.Render(0.25f);  // a deinitialized section leaves the audio alone
    EXPECT_EQ(s.l[0], 0.25f);
}
