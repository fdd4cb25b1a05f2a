#pragma once
// Runs a stereo effect as the effect section does: in place, block by block,
// every Process call under the real-time guard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/zenta/engine/FXSection.h"

namespace orbel::test {

inline constexpr float kRigRate = 44100.0f;
inline constexpr int kRigBlock = 256;

template <typename Effect>
void Prepare(Effect& fx, float rate = kRigRate) {
    fx.Initialize();
    fx.SetSampleRate(rate);
    fx.SetMaxBufferSize(kRigBlock);
}

struct NoBlockHook {
    void operator()(std::size_t) const {}
};

// beforeBlock(first frame of the block) runs inside the guard too (SetBPM is a render-thread call).
template <typename Effect, typename Hook = NoBlockHook>
void RunInPlace(Effect& fx, std::vector<float>& l, std::vector<float>& r, int block = kRigBlock,
                Hook beforeBlock = {}) {
    RealtimeGuard guard;
    for (std::size_t s = 0; s < l.size(); s += static_cast<std::size_t>(block)) {
        int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), l.size() - s));
        beforeBlock(s);
        float* io[2] = {l.data() + s, r.data() + s};
        float const* in[2] = {io[0], io[1]};
        fx.Process(in, io, n);
    }
}

// The same signal on both channels; both must come out alike.
template <typename Effect, typename Hook = NoBlockHook>
std::vector<float> RunBoth(Effect& fx, std::vector<float> l, int block = kRigBlock, Hook beforeBlock = {}) {
    std::vector<float> r = l;
    RunInPlace(fx, l, r, block, beforeBlock);
    EXPECT_EQ(l, r);
    return l;
}

inline std::vector<float> Noise(std::size_t n, unsigned seed, float amplitude = 0.8f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// The effect in its slot of a deck's section gives exactly what the same
// effect gives on its own: the section reaches it through the slot's proxy,
// resets it when switched on and passes the tempo on where the slot is tempo-locked.
template <typename T, typename Configure>
void ExpectSlotMatchesStandalone(Orbel::Tessel::FX::Zenta::Engine::FXSection::FXType type, Configure configure,
                                 float bpm = 120.0f, float measurePos = 0.3f) {
    using Orbel::Tessel::FX::Zenta::Engine::FXSection;
    using Orbel::Tessel::FX::Zenta::Engine::ProxyImpl;
    FXSection section;
    section.Initialize();
    section.SetSampleRate(kRigRate);
    section.SetMaxBufferSize(kRigBlock);
    auto* proxy = dynamic_cast<ProxyImpl<T>*>(section.mChain[type].pProxy.get());
    ASSERT_NE(proxy, nullptr);
    configure(*proxy->pModule);
    section.EnableFX(type, true);

    auto alone = std::make_unique<T>();
    Prepare(*alone);
    configure(*alone);
    alone->Reset();

    constexpr std::size_t kFrames = 16 * kRigBlock;
    std::vector<float> l = Noise(kFrames, 11), r = Noise(kFrames, 12);
    std::vector<float> l2 = l, r2 = r;
    {
        RealtimeGuard guard;
        for (std::size_t s = 0; s < kFrames; s += kRigBlock) {
            section.SetBPM(bpm, static_cast<int>(s), measurePos);
            float* io[2] = {l.data() + s, r.data() + s};
            section.Process(io, kRigBlock);
        }
    }
    bool const tempo = type == FXSection::kFXStutter || type == FXSection::kFXAutoWah || type == FXSection::kFXPhaser;
    RunInPlace(*alone, l2, r2, kRigBlock, [&](std::size_t s) {
        if constexpr (requires { alone->SetBPM(bpm, 0, measurePos); }) {
            if (tempo)
                alone->SetBPM(bpm, static_cast<int>(s), measurePos);
        }
    });
    EXPECT_EQ(l, l2);
    EXPECT_EQ(r, r2);
    EXPECT_NE(l, Noise(kFrames, 11)) << "the slot passed the audio through";
}

// The effect against a reference kept in its test (the plain arithmetic it
// must reproduce): both run on the same noise, in place, block by block for
// every block size 4..256 in steps of 4, with state carried across blocks.
// change(effect, block index) runs on both before every block; the outputs must
// agree bit for bit. The effect runs under the real-time guard.
template <typename Effect, typename Reference, typename Change>
void ExpectMatchesReference(Reference reference, Change change, std::size_t frames = 2048) {
    for (int block = 4; block <= kRigBlock; block += 4) {
        SCOPED_TRACE(::testing::Message() << "block " << block);
        auto fx = std::make_unique<Effect>();
        auto ref = std::make_unique<Effect>();
        Prepare(*fx);
        Prepare(*ref);
        std::vector<float> l = Noise(frames, 21), r = Noise(frames, 22);
        std::vector<float> l2 = l, r2 = r;
        int index = 0;
        for (std::size_t s = 0; s < frames; s += static_cast<std::size_t>(block), ++index) {
            int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - s));
            change(*fx, index);
            change(*ref, index);
            {
                RealtimeGuard guard;
                float* io[2] = {l.data() + s, r.data() + s};
                float const* in[2] = {io[0], io[1]};
                fx->Process(in, io, n);
            }
            float* io2[2] = {l2.data() + s, r2.data() + s};
            reference(*ref, io2, n);
        }
        for (std::size_t i = 0; i < frames; ++i) {
            if (std::memcmp(&l[i], &l2[i], sizeof(float)) != 0 || std::memcmp(&r[i], &r2[i], sizeof(float)) != 0) {
                ADD_FAILURE() << "frame " << i << ": " << l[i] << " " << r[i] << " against " << l2[i] << " " << r2[i];
                return;
            }
        }
        EXPECT_NE(l, Noise(frames, 21)) << "the effect passed the audio through";
    }
}

}  // namespace orbel::test
