#pragma once
// One deck's song source as the engine holds it: bound to its deck voice at
// start-up; without a song it serves nothing.

#include <cstdint>

#include "tessel/zenta/engine/Streamer.h"

namespace Orbel::Tessel::FX::Zenta::Engine {
class Deck;
}

class DspEngine;

class DspEngineDeck : public Orbel::Tessel::FX::Zenta::Engine::Streamer {
public:
    DspEngineDeck() = default;
    DspEngineDeck(DspEngineDeck const&) = delete;
    DspEngineDeck& operator=(DspEngineDeck const&) = delete;

    // The low 32 bits of the duration.
    int GetNumFrames() const override;
    int GetNumChannels() const override;
    // Without a song: 0, out untouched (the deck voice is unbound then).
    int GetFrames(float** out, int start, int frames, bool reverse) override;

    int mDeckIndex = 0;
    DspEngine* mpEngine = nullptr;
    Orbel::Tessel::FX::Zenta::Engine::Deck* mpDspDeck = nullptr;
    std::uint64_t mDuration = 0;
    int mChannels = 0;
};
