#pragma once
// The beat grid of one song, filled by the analysis and read by the deck.

#include <cstdint>
#include <vector>

namespace Orbel::Tessel::FX::Zenta::Engine {

class DetectedBeats {
public:
    // Replaces the list by n zeros and releases the old storage.
    void SetNumBeats(unsigned n) { std::vector<std::int32_t>(n).swap(mBeats); }
    // Indices outside the list are ignored.
    void SetBeatPosition(unsigned i, unsigned frame) {
        if (i < mBeats.size())
            mBeats[i] = static_cast<std::int32_t>(frame);
    }
    void SetDetectedBPM(float bpm) { mBPM = bpm; }

    std::vector<std::int32_t> mBeats;
    float mBPM = 0.0f;
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
