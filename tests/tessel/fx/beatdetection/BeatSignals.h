#pragma once
// Generated test songs with a known beat: click tracks, a kick, snare and
// hi-hat pattern, and patterns whose off-beat is louder than the kick in the
// onset signal (a bright stab over a soft kick, open hats, a one-drop with
// chords on the off-beat and the kick on beat 3 only), 44100 Hz stereo.

#include <vector>

namespace orbel::test::beats {

enum class Kind { Clicks, Drums, OffbeatStab, OpenHats, OneDrop, HatsOnly };

struct Song {
    std::vector<float> left;
    std::vector<float> right;
    double firstBeat = 0;  // frame of the first beat
    double period = 0;     // frames per beat

    int Frames() const { return static_cast<int>(left.size()); }
};

// noiseRms adds white noise of that RMS level to both channels.
Song MakeSong(Kind kind, double bpm, double seconds, double noiseRms = 0.0, unsigned seed = 1);

}  // namespace orbel::test::beats
