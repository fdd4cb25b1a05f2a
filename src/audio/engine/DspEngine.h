#pragma once
// The single owner of everything that makes sound: the audio device, the
// mixing engine with both decks and the sampler, the live-input tempo detector
// and level stage, the sampler slot sources, the metronome click and the
// recorders. The device calls OnSamples on the render thread; everything else
// is called on the main thread.
//
// The engine spin lock mLock is held by the render thread for each piece it
// renders. The model takes it (Pymo::ScopedLock) around changes that rewrite
// several values a piece reads; whoever holds it must not block.
//
// On the desktop: minimising or hiding the window is ApplicationWillResign...,
// restoring it ApplicationDidBecomeActive; focus changes call neither; closing
// the window, SIGINT and SIGTERM end the run, and the destructor stops the
// device.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/device/AudioHardware.h"
#include "audio/engine/DspEngineBufferedStream.h"
#include "audio/engine/DspEngineDeck.h"
#include "audio/engine/DspEngineSynth.h"
#include "audio/engine/DspSamplerBank.h"
#include "pymo/AudioBuffer.h"
#include "tessel/zenta/engine/Decks.h"
#include "tessel/zenta/engine/LevelAdjustNimbo.h"
#include "tessel/zenta/xsync/XSync_Module.h"
#include "widgets/device/UIDeviceHardware.h"

namespace Pymo {
class ThreadAudioStreamWriter;
}

class DspEngine : public AudioHardwareDelegate {
public:
    static constexpr int kNumSlots = 10;
    static constexpr int kNumPads = DspSamplerBank::kNumPads;
    static constexpr int kMaxPieceFrames = 256;
    static constexpr int kPreferredBufferFrames = 128;
    static constexpr float kSampleRate = 44100.0f;
    static constexpr char const* kMetronomeResource = "El_Sticks_noaccent.wav";

    // The PortAudio device, its events posted to the main run loop, on this
    // machine; locks the process's memory where the system permits it.
    DspEngine();
    // Any device (tests give a NullAudioHardware) and machine.
    explicit DspEngine(std::unique_ptr<AudioHardware> hardware, UIDevice const& device = UIDevice::current());
    ~DspEngine() override;
    DspEngine(DspEngine const&) = delete;
    DspEngine& operator=(DspEngine const&) = delete;

    // Render thread: pieces of at most 256 frames, each under mLock. `in` is
    // levelled in place. Frames beyond a multiple of 4 come out silent (the
    // device never sends them).
    void OnSamples(float* in, float* outL, float* outR, int frames) override;
    void OnAudioRouteChange(char const* route) override;
    void OnAudioPlayWithoutRouteChange() override;
    void OnSessionBeginInterruption() override;

    // The count-in at bpm, then the levelled input into path. Nothing starts
    // when the file cannot be opened. A sample recording still running is
    // stopped and its file closed first.
    virtual void StartRecordingSampleWithBpm(float bpm, char const* path);
    // True when at least one frame was recorded; an empty file is removed.
    virtual bool StopRecordingSample();

    void ApplicationDidBecomeActive();
    void ApplicationWillResignWithBackgroundAudio(signed char backgroundAudio);
    void LowPriorityUiTime();

    // Blocks until the file is open; false when it cannot be.
    bool RecordStart(char const* path);
    void RecordStop();
    float RecordingSeconds();

    // Slots 0..9; out-of-range slots and pads are ignored (false, 0).
    bool SetSamplerSampleFile(int slot, char const* path, bool);
    void SetSamplerSamplePlay(int slot, bool play);
    bool SamplerSampleIsPlaying(int slot) const;
    float GetSamplerSampleFileDuration(int slot) const;
    // The same binding in two steps, so that no file is opened under mLock:
    // prepare the file first, then swap it into the stopped slot with mLock
    // held. The prepared object then holds the slot's old stream; let it go
    // after the lock (see DspEngineSynth::Prepared).
    static DspEngineSynth::Prepared PrepareSamplerSampleFile(char const* path);
    bool BindSamplerSampleFile(int slot, DspEngineSynth::Prepared& file);
    // Pads 0..8: the preview slot 9 has no parameters.
    void SetSamplerSampleVolume(int pad, float x);
    void SetSamplerSamplePitch(int pad, float x);
    void SetSamplerSampleLooped(int pad, bool looped);
    void ApplyBankSampleParameters(int pad);
    void SetSamplerMasterVolume(float x);

    void InitDeck(int deck);

    std::unique_ptr<AudioHardware> mpHardware;
    DspEngineDeck mEngineDecks[2];
    Orbel::Tessel::FX::Zenta::Engine::Decks mMixer;
    std::atomic<int> mLock{0};
    Orbel::Tessel::FX::Zenta::XSync::Module mXSync;
    std::atomic<bool> mHeadsetInput{false};
    std::atomic<bool> mInputXSyncMode{false};
    std::atomic<bool> mEnableBuiltInMic{false};
    DspSamplerBank mSamplerBank;
    std::atomic<float> mInputBpm{0.0f};
    std::atomic<bool> mInputSignalPresent{false};
    Orbel::Tessel::FX::LevelAdjustNimbo::Module mInputLevel;
    std::unique_ptr<Pymo::ThreadAudioStreamWriter> mpRecorder;
    std::unique_ptr<Pymo::ThreadAudioStreamWriter> mpSampleRecorder;
    Pymo::AudioBuffer mRecordBuffer;
    DspEngineBufferedStream mMetronomeStream;
    DspEngineSynth mSynths[kNumSlots];
    std::uint64_t mRecordedSeconds = 0;
    std::string mSampleRecordPath;
    bool mRunning = false;
    bool mNeedsSetup = true;

private:
    void RenderPiece(float* in, float* outL, float* outR, int frames);
    Orbel::Tessel::FX::Zenta::Engine::Sampler& Sampler() { return mMixer.AccessSampler(); }
    Orbel::Tessel::FX::Zenta::Engine::Sampler const& Sampler() const { return mMixer.mSampler; }

    UIDevice const* mpDevice;
};
