#pragma once
// A song's tempo and whole-song beat grid, as the beat file keeps it:
// <preanalysis><version>4</version><BPM>%f</BPM><beats><count>%d</count>
// <list>frame frame ... </list></beats></preanalysis> on one line.

#include <vector>

#include "tessel/zenta/engine/DetectedBeats.h"

class DspEnginePreanalysis : public Orbel::Tessel::FX::Zenta::Engine::DetectedBeats {
public:
    static constexpr int kVersion = 4;

    // All or nothing: a file that cannot be read, of another version, or
    // whose count does not match its list leaves this grid as it was.
    bool Load(char const* path);
    // Written whole (temporary file, then renamed).
    bool Save(char const* path);
    void LoadBeats(float bpm, std::vector<int>& beats);
};
