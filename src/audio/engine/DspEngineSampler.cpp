// The sampler slots and the pad parameter store.

#include "audio/engine/DspEngine.h"

namespace {

bool IsSlot(int slot) { return slot >= 0 && slot < DspEngine::kNumSlots; }

bool IsPad(int pad) { return pad >= 0 && pad < DspEngine::kNumPads; }

}  // namespace

bool DspEngine::SetSamplerSampleFile(int slot, char const* path, bool flag) {
    if (!IsSlot(slot))
        return false;
    return mSynths[slot].Load(path, flag);
}

DspEngineSynth::Prepared DspEngine::PrepareSamplerSampleFile(char const* path) { return DspEngineSynth::Prepare(path); }

bool DspEngine::BindSamplerSampleFile(int slot, DspEngineSynth::Prepared& file) {
    if (!IsSlot(slot))
        return false;
    return mSynths[slot].BindPrepared(file);
}

void DspEngine::SetSamplerSamplePlay(int slot, bool play) {
    if (IsSlot(slot))
        mSynths[slot].Play(play ? 1 : 0, 0);
}

bool DspEngine::SamplerSampleIsPlaying(int slot) const { return IsSlot(slot) && mSynths[slot].IsPlaying(); }

float DspEngine::GetSamplerSampleFileDuration(int slot) const {
    return IsSlot(slot) ? mSynths[slot].GetDuration() : 0.0f;
}

void DspEngine::SetSamplerSampleVolume(int pad, float x) {
    if (!IsPad(pad))
        return;
    mSamplerBank.mSamples[pad].mVolume = x;
    ApplyBankSampleParameters(pad);
}

void DspEngine::SetSamplerSamplePitch(int pad, float x) {
    if (!IsPad(pad))
        return;
    mSamplerBank.mSamples[pad].mPitch = x;
    ApplyBankSampleParameters(pad);
}

void DspEngine::SetSamplerSampleLooped(int pad, bool looped) {
    if (IsPad(pad))
        mSamplerBank.mSamples[pad].mLooped = looped;
}

void DspEngine::ApplyBankSampleParameters(int pad) {
    if (!IsPad(pad))
        return;
    DspSamplerBank::Sample const& sample = mSamplerBank.mSamples[pad];
    mSynths[pad].SetVolume(DspSamplerGainFromUnit(sample.mVolume));
    mSynths[pad].SetPitch(DspSamplerSpeedFromUnit(sample.mPitch));
}

void DspEngine::SetSamplerMasterVolume(float x) {
    mSamplerBank.mMasterVolume = x;
    Sampler().MasterVolume(DspSamplerGainFromUnit(x));
}
