#pragma once
// The audio device with no device behind it. Tests pump the render path by
// hand and inject what a platform would report: routes, input availability,
// interruptions and failing calls. The paced variant pumps itself in real
// time while its stream runs.

#include "audio/device/AUAudioHardware.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class NullAudioBackend;

class NullAudioHardware : public AUAudioHardware {
public:
    enum class Call {
        Initialize,
        AddRouteListener,
        RemoveRouteListener,
        GetValue,
        SetValue,
        SetCategory,
        GetCategory,
        OverrideSpeakerDefault,
        GetRoute,
        CreateUnit,
        EnableIO,
        SetStreamFormat,
        SetRenderCallback,
        InitializeUnit,
        StartUnit,
        StopUnit,
    };

    struct Options {
        std::optional<std::string> route = std::string("Speaker");
        bool inputAvailable = false;
        // Failing calls from the start: every call of that kind returns the status.
        std::map<Call, int> failures;
        // Session values that do not take what is set (rate, buffer duration).
        bool refusesPreferences = false;
    };

    explicit NullAudioHardware(MainThreadPoster post);
    NullAudioHardware(MainThreadPoster post, Options options);
    ~NullAudioHardware() override;

    // Runs the real render path for one request of `frames` frames when the
    // stream runs; `in` is interleaved with `inChannels` channels (null: no
    // input delivered), `out` interleaved stereo. False when nothing ran.
    bool Pump(int frames, float const* in, int inChannels, float* out);

    // Events as the platform would send them; they reach the device through
    // the main-thread poster.
    void InjectRoute(std::optional<std::string> route, bool inputAvailable, int reason = 1);
    void InjectRouteChangeReason(int reason);
    void InjectInterruption(int state);
    void SetFailure(Call call, int status);

    bool StreamRunning() const;
    bool StreamHasInput() const;
    int StreamBuilds() const;
    SessionCategory Category() const;
    double PreferredIOBufferDuration() const;

protected:
    NullAudioHardware(MainThreadPoster post, Options options, bool paced);
    NullAudioBackend& Null();
    NullAudioBackend const& Null() const;
};

// Pumps 128-frame requests at the real rate on its own thread while the stream
// runs, for long runs of the engine.
class PacedNullAudioHardware : public NullAudioHardware {
public:
    explicit PacedNullAudioHardware(MainThreadPoster post, Options options = {});
    ~PacedNullAudioHardware() override;
    long long PumpedFrames() const;
};
