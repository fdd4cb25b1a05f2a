#pragma once
// Peak envelope with separate attack and release: the gap between envelope and
// input shrinks by 20 dB in the attack (rising) or release (falling) time.

namespace Orbel::Tessel::TK {

class EnvelopeFollower {
public:
    void SetSampleRate(float hz);
    void AttackTime(float ms);
    void ReleaseTime(float ms);
    void Initialize() { mInitialized = true; }
    void Deinitialize() { mInitialized = false; }
    void Process(float const* in, float* out, int n);

    // 0.1^(1000 / (ms * sampleRate)); 0 (instant) for ms <= 0 or no rate yet.
    static float Coefficient(float ms, float sampleRate);

    float mSampleRate = 0.0f;
    bool mInitialized = false;
    float mEnvelope = 0.0f;
    float mAttackMs = 1.0f;
    float mReleaseMs = 250.0f;
    float mAttackCoeff = 0.0f;
    float mReleaseCoeff = 0.0f;
    float mOutputScale = 1.0f;
};

}  // namespace Orbel::Tessel::TK
