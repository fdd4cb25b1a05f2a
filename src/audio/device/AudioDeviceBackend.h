#pragma once
// The operations the device needs of a platform, one table per back-end:
// PortAudio with the sound server's routes, or none at all for tests.

#include "platform/audio/PortAudioStream.h"

#include <cstdint>
#include <optional>
#include <string>

enum class SessionValue {
    OutputChannels,
    InputAvailable,
    InputChannels,
    InputLatency,
    CurrentSampleRate,
    PreferredSampleRate,
    OutputLatency,
    CurrentIOBufferDuration,
    PreferredIOBufferDuration,
};

enum class SessionCategory { None, PlayAndRecord, MediaPlayback };

// Where a back-end sends its events; any thread may call.
class AudioDeviceBackendEvents {
public:
    virtual ~AudioDeviceBackendEvents() = default;
    // Reasons are the platform's: 1 new device, 2 old device gone, 3 category change.
    virtual void OnBackendRouteChange(int reason) = 0;
    // 1 begins, 0 ends.
    virtual void OnBackendInterruption(int state) = 0;
};

class AudioDeviceBackend {
public:
    using Status = std::int32_t;  // 0 is success
    using RenderTarget = platform::audio::RenderTarget;

    virtual ~AudioDeviceBackend() = default;

    virtual Status Initialize(AudioDeviceBackendEvents* events) = 0;
    virtual Status SetActive(bool active) = 0;
    virtual Status AddRouteListener() = 0;
    virtual Status RemoveRouteListener() = 0;
    virtual Status GetValue(SessionValue which, double& value) = 0;
    virtual Status SetValue(SessionValue which, double value) = 0;
    virtual Status SetCategory(SessionCategory category) = 0;
    virtual Status GetCategory(SessionCategory& category) = 0;
    virtual Status OverrideSpeakerDefault() = 0;
    // nullopt when there is no route text.
    virtual Status GetRoute(std::optional<std::string>& route) = 0;

    // The stream, built in the steps of an output unit.
    virtual Status CreateUnit() = 0;
    virtual Status EnableIO(bool input) = 0;
    virtual Status SetStreamFormat(double sampleRate, int channels) = 0;
    virtual Status SetRenderCallback(RenderTarget* target) = 0;
    virtual Status InitializeUnit() = 0;
    virtual Status StartUnit() = 0;
    virtual Status StopUnit() = 0;
    virtual void DisposeUnit() = 0;
};
