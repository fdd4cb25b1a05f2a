#pragma once
// The tap-tempo button's state. Time is read from the main run loop's
// clock, so a test clock drives the taps.

#include <vector>

class Instant {
public:
    // Reads the clock now.
    Instant() { Refresh(); }
    void Refresh();
    float operator-(const Instant& other) const { return mTime - other.mTime; }

private:
    // Seconds since the whole second of the first reading in the process.
    float mTime = 0.0f;
};

struct TapTempoStruct {
    std::vector<float> TapValues = std::vector<float>(3, 0.0f);
    float CurrentBPM = 0.0f;
    unsigned int TapCount = 0;
    Instant LastTapUpdate;
};

struct TapTempo {
    TapTempoStruct tap;
};
