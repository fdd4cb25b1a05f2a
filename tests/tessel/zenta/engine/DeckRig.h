#pragma once
// A deck over an in-memory song whose left channel holds each frame's index
// (or its square, scaled) and whose right channel holds 1, so the output shows
// exactly which position was read and whether any read fell outside the song.

#include <array>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/zenta/engine/Deck.h"

namespace deck_test {

using Orbel::Tessel::FX::Zenta::Engine::Deck;
using Orbel::Tessel::FX::Zenta::Engine::DetectedBeats;
using Orbel::Tessel::FX::Zenta::Engine::Streamer;

constexpr float kRate = 44100.0f;
constexpr int kBlock = 256;

class FrameSong final : public Streamer {
public:
    enum class Left { kIndex, kSquare };
    struct Call {
        int start, frames;
        bool reverse;
    };

    explicit FrameSong(int frames, Left left = Left::kIndex) : mFrames(frames), mLeft(left) {}
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    int GetFrames(float** out, int start, int frames, bool reverse) override {
        if (numCalls < static_cast<int>(calls.size()))
            calls[static_cast<std::size_t>(numCalls)] = {start, frames, reverse};
        ++numCalls;
        if (start < 0 || frames < 0 || start + frames > mFrames)
            ++outside;
        for (int k = 0; k < frames; ++k) {
            float const f = static_cast<float>(start + k);
            out[0][k] = mLeft == Left::kIndex ? f : (f - 5000.0f) * (f - 5000.0f) / 16.0f;
            out[1][k] = 1.0f;
        }
        return frames;
    }

    std::array<Call, 64> calls{};
    int numCalls = 0;
    int outside = 0;

private:
    int mFrames;
    Left mLeft;
};

// 120 BPM at 44100 Hz: a beat every 22050 frames from `first`.
inline void MakeGrid(DetectedBeats& grid, int count, float bpm = 120.0f, int first = 0) {
    grid.SetNumBeats(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i)
        grid.SetBeatPosition(static_cast<unsigned>(i), static_cast<unsigned>(first + i * 22050));
    grid.SetDetectedBPM(bpm);
}

struct DeckRig {
    // rawSpeed: the speed smoother passes its input; rawDC: no DC blocking.
    explicit DeckRig(int frames = 1 << 20, bool rawSpeed = true, bool rawDC = true,
                     FrameSong::Left left = FrameSong::Left::kIndex)
        : song(frames, left) {
        deck.Initialize();
        deck.SetSampleRate(kRate);
        deck.SetMaxBufferSize(kBlock);
        if (rawSpeed)
            deck.mSpeedSmoother.SetCoeffsZ(1.0f, 0.0f, 0.0f);
        if (rawDC)
            for (auto& hp : deck.mHP)
                hp.SetCoeffsZ(1.0f, 0.0f, 0.0f);
        deck.LoadSong(&song);
        l.Allocate(kBlock);
        r.Allocate(kBlock);
    }
    void Render(int n = kBlock);

    Deck deck;
    FrameSong song;
    Orbel::Tessel::TK::AlignedBuffer<float> l, r;
};

}  // namespace deck_test
