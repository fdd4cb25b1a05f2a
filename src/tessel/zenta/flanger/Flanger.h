#pragma once
// A feedback comb tuned by delay time or by note; the line holds one period of 110 Hz.

#include <memory>

#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::Zenta::Flanger {

class Module {
public:
    Module() = default;
    ~Module() {
        if (mInitialized)
            Deinitialize();
    }
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;

    void Initialize() { mInitialized = true; }
    void Deinitialize();
    // Allocates the line; until then Process passes the audio through.
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n) { mMaxBufferSize = static_cast<unsigned>(n); }
    void Reset();
    void Process(float const* in, float* out, int n);

    // 0..1, clamped.
    void Feedback(float feedback);
    // Semitones above 110 Hz.
    void Delay(unsigned int semitones);
    // ms, up to one line length.
    void Delay(float ms);

    bool mInitialized = false;
    unsigned mMaxBufferSize = 0;
    float mSampleRate = 0.0f;
    float mFeedback = 0.0f;
    float mDelay = 0.0f;
    std::unique_ptr<float[]> mpLine;
    int mReadPos = 0;
    int mWritePos = 0;
    int mLength = 0;

private:
    void UpdateReadPos();
};

class Stereo : public TK::StereoPair<Module> {
public:
    void Process(float const** in, float** out, int n);

    void Feedback(float feedback);
    void Delay(unsigned int semitones);
    void Delay(float ms);
};

}  // namespace Orbel::Tessel::FX::Zenta::Flanger
