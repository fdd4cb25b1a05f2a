#include "audio/engine/DspEngineSynth.h"

#include "audio/engine/DspEngine.h"

DspEngineSynth::DspEngineSynth() : mpStream(std::make_unique<DspEngineFileStream>()) {}

DspEngineSynth::~DspEngineSynth() = default;

namespace {

bool OpenSlotFile(DspEngineFileStream& stream, char const* path) { return stream.Load(path, false, true, true); }

// A stop fades out over the next block the stream it began on. With that
// stream gone the slot is stopped: the fade must not play the next file
// from the old one's position.
void EndPendingStop(Orbel::Tessel::FX::Zenta::Engine::Sampler::Slot& slot) {
    using Orbel::Tessel::FX::Zenta::Engine::Sampler;
    int stopping = Sampler::kStopping;
    slot.state.compare_exchange_strong(stopping, Sampler::kStopped, std::memory_order_relaxed);
}

}  // namespace

void DspEngineSynth::Bind(DspEngine* engine, int slot) {
    mpEngine = engine;
    mSlot = slot;
}

bool DspEngineSynth::Load(char const* path, bool) {
    auto& sampler = mpEngine->mMixer.AccessSampler();
    auto const slot = static_cast<unsigned>(mSlot);
    // Empty while the file changes, and for good when the new one fails.
    sampler.LoadSample(slot, nullptr);
    EndPendingStop(sampler.mSlots[slot]);
    if (path == nullptr) {
        mpStream->Unload();
        return false;
    }
    if (!OpenSlotFile(*mpStream, path))
        return false;
    sampler.LoadSample(slot, mpStream.get());
    return true;
}

void DspEngineSynth::Play(signed char play, signed char looped) {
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

bool DspEngineSynth::IsPlaying() const { return mpEngine->mMixer.mSampler.IsPlaying(static_cast<unsigned>(mSlot)); }

float DspEngineSynth::GetDuration() const {
    return static_cast<float>(static_cast<double>(mpStream->GetDurationFrames()) / 44100.0);
}

void DspEngineSynth::SetVolume(float dB) {
    mpEngine->mMixer.AccessSampler().SampleVolume(static_cast<unsigned>(mSlot), dB);
}

void DspEngineSynth::SetPitch(float speed) {
    mpEngine->mMixer.AccessSampler().SampleSpeed(static_cast<unsigned>(mSlot), speed);
}

DspEngineSynth::Prepared::Prepared() : mpStream(std::make_unique<DspEngineFileStream>()) {}

DspEngineSynth::Prepared::~Prepared() = default;

DspEngineSynth::Prepared::Prepared(Prepared&&) noexcept = default;

DspEngineSynth::Prepared& DspEngineSynth::Prepared::operator=(Prepared&&) noexcept = default;

bool DspEngineSynth::Prepared::HasFile() const {
    return mpStream != nullptr && mpStream->mpAudioStream.load(std::memory_order_relaxed) != nullptr;
}

DspEngineSynth::Prepared DspEngineSynth::Prepare(char const* path) {
    Prepared prepared;
    if (path != nullptr)
        OpenSlotFile(*prepared.mpStream, path);
    return prepared;
}

bool DspEngineSynth::BindPrepared(Prepared& prepared) {
    // A moved-from object has no stream: it empties the slot.
    if (prepared.mpStream == nullptr)
        prepared.mpStream = std::make_unique<DspEngineFileStream>();
    bool const hasFile = prepared.HasFile();
    // Pointer swaps only: the render thread is held off by the lock, and it
    // reaches the slot's stream through the sampler alone.
    mpStream.swap(prepared.mpStream);
    auto& sampler = mpEngine->mMixer.AccessSampler();
    auto const slot = static_cast<unsigned>(mSlot);
    EndPendingStop(sampler.mSlots[slot]);
    sampler.LoadSample(slot, hasFile ? mpStream.get() : nullptr);
    return hasFile;
}
