#pragma once
// A gain stage with a peak meter: the main and headphone outputs and the live
// input each have one.

#include <atomic>

namespace Orbel::Tessel::FX::LevelAdjustNimbo {

class Module {
public:
    Module() = default;
    ~Module();
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize() { mInitialized = true; }
    void Deinitialize() { mInitialized = false; }
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    // The meter only; the level stays.
    void Reset() { mPeak.store(0.0f, std::memory_order_relaxed); }
    void Level(float dB);
    float GetPeak() const { return mPeak.load(std::memory_order_relaxed); }

    // Mono, in place allowed.
    void Process(float const* in, float* out, int n);
    // Stereo, in place allowed; the meter follows the mean of both sides.
    void Process(float const** in, float** out, int n);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    bool mMeterEnabled = true;
    std::atomic<float> mLevel{1.0f};
    std::atomic<float> mPeak{0.0f};
    float mPeakReleaseCoeff = 0.0f;

private:
    void UpdateRelease();
};

}  // namespace Orbel::Tessel::FX::LevelAdjustNimbo
