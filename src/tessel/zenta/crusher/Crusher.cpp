#include "tessel/zenta/crusher/Crusher.h"

#include <algorithm>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Crusher {

void Module::Reset() {
    mCounter = 0;
    mHeld = 0.0f;
}

void Module::Gain(float dB) { mGain = TK::dB2Linear(dB); }

void Module::Decimation(int n) {
    mDecimation = std::max(n, 1);
    mCounter = 0;
}

void Module::Resolution(int bits) {
    int const drop = 16 - std::clamp(bits, 1, 16);
    mMask = (0xFFFF >> drop) << drop;
}

void Module::Process(float const* in, float* out, int n) {
    // State in locals: the stores to out could otherwise be this module's own fields.
    float const gain = mGain;
    int const decimation = mDecimation, mask = mMask;
    int counter = mCounter;
    float held = mHeld;
    for (int i = 0; i < n; ++i) {
        float const a0 = gain * in[i];
        // Written so that NaN clips to -1 rather than reaching the integer cast.
        float const a = !(a0 > -1.0f) ? -1.0f : (a0 >= 1.0f ? 1.0f : a0);
        if (++counter >= decimation) {
            counter = 0;
            int const code = static_cast<int>((a * 0.5f + 0.5f) * 65535.0f) & mask;
            held = static_cast<float>(code - 32767) * 3.0518509e-5f;
        }
        out[i] = held;
    }
    mCounter = counter;
    mHeld = held;
}

void Stereo::Initialize() {
    mLeft.Initialize();
    mRight.Initialize();
    mInitialized = true;
}

void Stereo::Deinitialize() {
    mLeft.Deinitialize();
    mRight.Deinitialize();
    mInitialized = false;
}

void Stereo::SetSampleRate(float hz) {
    mSampleRate = hz;
    mLeft.SetSampleRate(hz);
    mRight.SetSampleRate(hz);
}

void Stereo::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    mLeft.SetMaxBufferSize(n);
    mRight.SetMaxBufferSize(n);
}

void Stereo::Reset() {
    mLeft.Reset();
    mRight.Reset();
}

void Stereo::Process(float const** in, float** out, int n) {
    mLeft.Process(in[0], out[0], n);
    mRight.Process(in[1], out[1], n);
}

void Stereo::Gain(float dB) {
    mLeft.Gain(dB);
    mRight.Gain(dB);
}

void Stereo::Decimation(int n) {
    mLeft.Decimation(n);
    mRight.Decimation(n);
}

void Stereo::Resolution(int bits) {
    mLeft.Resolution(bits);
    mRight.Resolution(bits);
}

}  // namespace Orbel::Tessel::FX::Zenta::Crusher
