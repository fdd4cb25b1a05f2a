#pragma once
// The current pad parameters on the interface's 0..1 scale, and how they map
// onto the sampler's gains and speeds.

struct DspSamplerBank {
    static constexpr int kNumPads = 9;

    struct Sample {
        float mVolume = 0.5f;
        float mPitch = 0.5f;
        bool mLooped = false;
    };

    // Main thread only.
    float mMasterVolume = 0.5f;
    Sample mSamples[kNumPads];
};

// 0 → −80 dB, 0.5 → 0 dB, 1 → +12 dB; not clamped (1.5 → +24 dB).
float DspSamplerGainFromUnit(float x);
// 0 → 0.01, 0.5 → 1.005, 1 → 2; clamped to 0.01..2.
float DspSamplerSpeedFromUnit(float x);
