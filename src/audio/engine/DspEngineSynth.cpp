#include "audio/engine/DspEngineSynth.h"

#include "audio/engine/DspEngine.h"

DspEngineSynth::DspEngineSynth() : mpStream(std::make_unique<DspEngineFileStream>()) {}

DspEngineSynth::~DspEngineSynth() = default;

void DspEngineSynth::Bind(DspEngine* engine, int slot)
{
    mpEngine = engine;
    mSlot = slot;
}

bool DspEngineSynth::Load(char const* path, bool)
{
    auto& sampler = mpEngine->mMixer.AccessSampler();
    auto const slot = static_cast<unsigned>(mSlot);
    // Empty while the file changes, and for good when the new one fails.
    sampler.LoadSample(slot, nullptr);
    if (path == nullptr) {
        mpStream->Unload();
        return false;
    }
    if (!mpStream->Load(path, false, true, true))
        return false;
    sampler.LoadSample(slot, mpStream.get());
    return true;
}

void DspEngineSynth::Play(signed char play, signed char looped)
{
    auto& sampler = mpEngine->mMixer.AccessSampler();
    auto const slot = static_cast<unsigned>(mSlot);
    // An empty slot never starts, so it never reads as playing.
    if (mpStream->mpAudioStream.load(std::memory_order_relaxed) == nullptr)
        play = 0;
    if (play != 0 && looped != 0) {
        sampler.PlayLooped(slot);
    } else if (play != 0) {
        sampler.Play(slot);
    } else {
        sampler.Stop(slot);
        mpStream->PreloadFrame(0, false);
    }
}

bool DspEngineSynth::IsPlaying() const
{
    return mpEngine->mMixer.mSampler.IsPlaying(static_cast<unsigned>(mSlot));
}

float DspEngineSynth::GetDuration() const
{
    return static_cast<float>(static_cast<double>(mpStream->GetDurationFrames()) / 44100.0);
}

void DspEngineSynth::SetVolume(float dB)
{
    mpEngine->mMixer.AccessSampler().SampleVolume(static_cast<unsigned>(mSlot), dB);
}

void DspEngineSynth::SetPitch(float speed)
{
    mpEngine->mMixer.AccessSampler().SampleSpeed(static_cast<unsigned>(mSlot), speed);
}
