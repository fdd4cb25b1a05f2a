/*
 * Processes a stereo pair in place, equaliser first and then the slots by index, so each effect
 * hears the result of those before it. Initialize creates the modules, the setters prepare them,
 * and EnableFX switches single slots while SetBPM supplies the tempo for the next Process call.
 */
#pragma once
// A deck's kill equaliser followed by its fixed chain of ten effect slots.

#include <memory>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/zenta/engine/Proxy.h"
#include "tessel/zenta/engine/TesselWrapper.h"
#include "tessel/zenta/killeq/KillEq.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

class FXSection {
public:
    // Slot index and processing order.
    enum FXType : int {
        kFXCrusher = 0,
        kFXStutter = 1,
        kFXFilter = 2,
        kFXFlanger = 3,
        kFXDelay = 4,
        kFXReverb = 5,
        kFXAutoWah = 6,
        kFXFuzz = 7,
        kFXPhaser = 8,
        kFXCompressor = 9,
        kNumFX = 10
    };

    // Both pointers lead to one module: the wrapper is handed its ownership, the proxy only a
    // plain pointer, so the proxy must not be used once the wrapper is gone.
    struct Slot {
        std::unique_ptr<TesselWrapper> pWrapper;
        std::unique_ptr<Proxy> pProxy;
        bool mBypass = false;
        float mTailLengthMs = 0.0f;
        int mTailSamplesTot = 0;
        // Counts down from mTailSamplesTot while a switched-off effect rings; the ratio of the two
        // is the fade gain.
        int mTailSamples = 0;
    };

    FXSection() = default;
    ~FXSection();
    FXSection(FXSection const&) = delete;
    FXSection& operator=(FXSection const&) = delete;

    void Initialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Deinitialize();
    void SetBPM(float bpm, int samplePosition, float interBeatPosition);
    KillEq::Stereo& GetEQ() { return mEQ; }
    // Slots outside 0..9 are ignored.
    void EnableFX(FXType type, bool on);
    // In place on io[0] (left) and io[1] (right).
    void Process(float** io, int n);

private:
    template <typename T>
    static void CreateModule(std::unique_ptr<T> module, Slot& slot);
    template <typename T>
    static void CreateModuleBPM(std::unique_ptr<T> module, Slot& slot);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    float mBPM = 0.0f;
    int mSamplePosition = 0;
    float mInterBeatPosition = 0.0f;
    TK::AlignedBuffer<float> mTailBuffer[2];
    KillEq::Stereo mEQ;

public:
    Slot mChain[kNumFX];
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
