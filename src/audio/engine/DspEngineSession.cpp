// Activation, background audio, interruptions and routes, and the input
// tempo read-out.

#include <cstring>

#include "audio/engine/DspEngine.h"

void DspEngine::ApplicationDidBecomeActive() {
    if (mRunning)
        return;
    if (mNeedsSetup)
        mpHardware->Setup(kPreferredBufferFrames, this);
    mpHardware->Play();
    mNeedsSetup = false;
    mRunning = true;
}

void DspEngine::ApplicationWillResignWithBackgroundAudio(signed char backgroundAudio) {
    if (backgroundAudio != 0)
        return;
    if (mRunning) {
        mpHardware->Stop();
        mRunning = false;
    }
    mpHardware->SetIgnoringInterruptionListener(true);
}

void DspEngine::OnSessionBeginInterruption() {
    if (!mRunning)
        return;
    mpHardware->Stop();
    mRunning = false;
}

void DspEngine::OnAudioRouteChange(char const* route) {
    mHeadsetInput.store(route != nullptr && std::strcmp(route, "HeadsetInOut") == 0, std::memory_order_relaxed);
    mpHardware->Unmute();
}

void DspEngine::OnAudioPlayWithoutRouteChange() { mpHardware->Unmute(); }

void DspEngine::LowPriorityUiTime() {
    bool const live =
        (mHeadsetInput.load(std::memory_order_relaxed) || mEnableBuiltInMic.load(std::memory_order_relaxed)) &&
        mInputXSyncMode.load(std::memory_order_relaxed);
    if (!live) {
        mInputSignalPresent.store(false, std::memory_order_relaxed);
        mInputBpm.store(0.0f, std::memory_order_relaxed);
        return;
    }
    bool const present = mXSync.SignalPresent();
    mInputSignalPresent.store(present, std::memory_order_relaxed);
    mInputBpm.store(present ? mXSync.DetectedBPM() : 0.0f, std::memory_order_relaxed);
}
