#pragma once
// The two-deck mix over songs and a sample of constant values per channel, with
// the decks' speed smoothing and DC blocking taken out, so every output value
// can be written down from the routing alone.

#include <cmath>

#include "support/RealtimeGuard.h"
#include "tessel/tk/AlignedBuffer.h"
#include "tessel/zenta/engine/Decks.h"

namespace mix_test {

using Orbel::Tessel::FX::Zenta::Engine::Deck;
using Orbel::Tessel::FX::Zenta::Engine::Decks;
using Orbel::Tessel::FX::Zenta::Engine::Streamer;

constexpr int kBlock = 256;

// Left and right: constants, or a deterministic noise of that amplitude.
class ValueSong final : public Streamer {
public:
    ValueSong(float left, float right, bool noise = false, int frames = 1 << 22)
        : mLeft(left), mRight(right), mNoise(noise), mFrames(frames) {}
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    int GetFrames(float** out, int start, int frames, bool) override {
        for (int k = 0; k < frames; ++k) {
            float const v = mNoise ? Noise(start + k) : 1.0f;
            out[0][k] = mLeft * v;
            out[1][k] = mRight * v;
        }
        return frames;
    }
    static float Noise(int frame) {
        unsigned h = static_cast<unsigned>(frame) * 2654435761u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xffff) / 32768.0f - 1.0f;
    }

private:
    float mLeft, mRight;
    bool mNoise;
    int mFrames;
};

struct MixRig {
    MixRig(ValueSong a, ValueSong b, ValueSong s) : songA(a), songB(b), sample(s) {
        mix.Initialize(10);
        mix.SetSampleRate(44100.0f);
        mix.SetMaxBufferSize(kBlock);
        for (auto& deck : mix.mDecks) {
            deck.mSpeedSmoother.SetCoeffsZ(1.0f, 0.0f, 0.0f);
            for (auto& hp : deck.mHP)
                hp.SetCoeffsZ(1.0f, 0.0f, 0.0f);
            deck.SetPlatterSpeed(1.0f);
        }
        mix.AccessDeck(Decks::kDeckA).LoadSong(&songA);
        mix.AccessDeck(Decks::kDeckB).LoadSong(&songB);
        mix.AccessSampler().LoadSample(0, &sample);
        mix.AccessSampler().PlayLooped(0);
        for (auto& b : io)
            b.Allocate(kBlock);
    }
    void Render(int n = kBlock) {
        float* p[4] = {io[0].mpBuffer, io[1].mpBuffer, io[2].mpBuffer, io[3].mpBuffer};
        orbel::test::RealtimeGuard guard;
        mix.Process(p, n);
    }
    float Out(int c, int j) const { return io[c].mpBuffer[j]; }

    ValueSong songA, songB, sample;
    Decks mix;
    Orbel::Tessel::TK::AlignedBuffer<float> io[4];
};

}  // namespace mix_test
