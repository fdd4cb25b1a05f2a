#pragma once
// The desktop back-end: PortAudio's default devices for the stream, the sound
// server's default output and input for the route (a fixed route without a
// server). The session values are kept here, as a platform session would.

#include "audio/device/AudioDeviceBackend.h"
#include "platform/audio/PortAudioStream.h"
#include "platform/audio/RouteMonitor.h"

#include <atomic>

class PortAudioBackend : public AudioDeviceBackend {
public:
    PortAudioBackend();
    ~PortAudioBackend() override;

    Status Initialize(AudioDeviceBackendEvents* events) override;
    Status SetActive(bool active) override;
    Status AddRouteListener() override;
    Status RemoveRouteListener() override;
    Status GetValue(SessionValue which, double& value) override;
    Status SetValue(SessionValue which, double value) override;
    Status SetCategory(SessionCategory category) override;
    Status GetCategory(SessionCategory& category) override;
    Status OverrideSpeakerDefault() override;
    Status GetRoute(std::optional<std::string>& route) override;

    Status CreateUnit() override;
    Status EnableIO(bool input) override;
    Status SetStreamFormat(double sampleRate, int channels) override;
    Status SetRenderCallback(RenderTarget* target) override;
    Status InitializeUnit() override;
    Status StartUnit() override;
    Status StopUnit() override;
    void DisposeUnit() override;

    // Frames per buffer the stream is opened with, from the preferred
    // duration: a multiple of 4, 128 for the engine's 2.9 ms.
    int StreamFrames() const;

private:
    platform::audio::AudioRoute CurrentRoute() const;

    platform::audio::PortAudioStream mStream;
    platform::audio::RouteMonitor mMonitor;
    bool mServer = false;
    AudioDeviceBackendEvents* mEvents = nullptr;
    std::atomic<bool> mListening{false};

    double mPreferredRate = 0.0;
    float mPreferredDuration = 0.0f;
    SessionCategory mCategory = SessionCategory::None;

    bool mWithInput = false;
    double mRate = 44100.0;
    RenderTarget* mTarget = nullptr;
};
