#include "audio/engine/DspEngine.h"

#include <iostream>

#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/audio/Realtime.h"
#include "platform/runloop/RunLoop.h"
#include "pymo/writer/ThreadAudioStreamWriter.h"

using Orbel::Tessel::FX::Zenta::Engine::Decks;

namespace {

MainThreadPoster MainRunLoopPoster() {
    return [](std::function<void()> call) { platform::runloop::RunLoop::main().post(std::move(call)); };
}

// These older devices get the gentle kill-EQ slope.
bool HasGentleEqSlope(int platformType) {
    switch (platformType) {
        case 4:
        case 5:
        case 6:
        case 9:
        case 10:
        case 11: return true;
        default: return false;
    }
}

}  // namespace

// The application's engine: its memory is locked before the first piece, so
// the render thread never waits for a page.
DspEngine::DspEngine() : DspEngine(AudioHardware::Create(MainRunLoopPoster())) {
    platform::audio::LockProcessMemory(std::cout);
}

DspEngine::DspEngine(std::unique_ptr<AudioHardware> hardware, UIDevice const& device)
    : mpHardware(std::move(hardware)), mpDevice(&device) {
    mMixer.Initialize(kNumSlots);
    mMixer.SetSampleRate(kSampleRate);
    mMixer.SetMaxBufferSize(kMaxPieceFrames);
    mXSync.Initialize();
    mXSync.SetSampleRate(kSampleRate);
    mXSync.SetMaxBufferSize(kMaxPieceFrames);
    mInputLevel.Initialize();
    mInputLevel.SetSampleRate(kSampleRate);
    mInputLevel.SetMaxBufferSize(kMaxPieceFrames);

    InitDeck(Decks::kDeckA);
    InitDeck(Decks::kDeckB);

    mRecordBuffer.AllocateMaxFrames(kMaxPieceFrames);

    for (int i = 0; i < kNumSlots; ++i)
        mSynths[i].Bind(this, i);

    std::string const click = SomeFileManagerUtils::pathInAppResources(kMetronomeResource);
    if (SomeFileManagerUtils::pathExists(click) && mMetronomeStream.Load(click.c_str()))
        Sampler().LoadMetronomeSample(&mMetronomeStream);
}

DspEngine::~DspEngine() {
    if (mpHardware != nullptr)
        mpHardware->Stop();
    // The songs go while their deck voices still exist.
    for (DspEngineDeck& deck : mEngineDecks)
        deck.Cleanup();
    // Recorders still running finish their files; the device no longer feeds them.
    if (mpRecorder != nullptr)
        mpRecorder->Close();
    if (mpSampleRecorder != nullptr)
        mpSampleRecorder->Close();
    mMixer.Deinitialize();
    mXSync.Deinitialize();
    mpHardware.reset();
}

void DspEngine::InitDeck(int deck) {
    DspEngineDeck& binding = mEngineDecks[deck == Decks::kDeckB ? 1 : 0];
    binding.mpEngine = this;
    binding.mDeckIndex = deck;
    binding.mpDspDeck = &mMixer.AccessDeck(static_cast<Decks::DeckID>(deck));
    bool const steep = !HasGentleEqSlope(Hardware::getPlatformType(*mpDevice));
    binding.mpDspDeck->AccessFXSection().GetEQ().Steep(steep);
}
