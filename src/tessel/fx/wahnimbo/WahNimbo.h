#pragma once
// A wah: a resonant low-pass into a high-pass just below it, both picked from
// 64 settings between 300 and 1500 Hz by the wah position.

#include <vector>

#include "tessel/tk/Filters.h"

namespace Orbel::Tessel::FX::WahNimbo {

class Module {
public:
    struct Coeffs {
        float b0, b1, b2, a1, a2;
    };
    static constexpr int kNumSettings = 64;

    Module() = default;
    ~Module() {
        if (mInitialized)
            Deinitialize();
    }
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize() { mInitialized = true; }
    void Deinitialize() { mInitialized = false; }
    // Builds both tables for a new rate (or when they are empty).
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n) { mMaxBufferSize = static_cast<unsigned>(n); }
    // Clears the low-pass stage only.
    void Reset() { mLowPass.Reset(); }
    // While the position moves, the settings step sample by sample across the block.
    void Process(float const* in, float* out, int n);
    // left.Process(in[0], out[0], n) and right.Process(in[1], out[1], n), run side by side.
    static void ProcessStereo(Module& left, Module& right, float const* const* in, float* const* out, int n);

    // Target position 0..1, clamped.
    void Wah(float position);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    unsigned mMaxBufferSize = 0;
    float mCurrent = 0.5f;
    float mTarget = 0.5f;
    TK::Filter::FilterOrder2 mLowPass;
    TK::Filter::FilterOrder2 mHighPass;
    std::vector<Coeffs> mLowPassTable;
    std::vector<Coeffs> mHighPassTable;

private:
    void PrepareCoeffs();
    void Select(int index);
    // Start and per-sample step of the position over an n-sample block.
    void Sweep(int n, float& position, float& step) const;
};

}  // namespace Orbel::Tessel::FX::WahNimbo
