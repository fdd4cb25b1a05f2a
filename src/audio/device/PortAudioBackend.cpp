/*
 * Drives a PortAudio stream through the step-by-step build of an output unit and turns route
 * changes and stream loss into device events. CreateUnit, EnableIO, SetStreamFormat and
 * SetRenderCallback only record choices; InitializeUnit then opens the stream with all of them at
 * once, so they must come first. Preferred rate and duration are likewise just stored, and the
 * duration decides the buffer size at opening. Route and input queries combine the sound server's
 * view with PortAudio's device facts.
 */
#include "audio/device/PortAudioBackend.h"

#include "audio/device/AUAudioHardware.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<AudioHardware> AudioHardware::Create(MainThreadPoster post) {
    return std::make_unique<AUAudioHardware>(std::move(post), std::make_unique<PortAudioBackend>());
}

PortAudioBackend::PortAudioBackend() = default;

// Both callbacks capture this object, so they are silenced and detached before the stream closes
// and the members go.
PortAudioBackend::~PortAudioBackend() {
    mListening.store(false);
    mMonitor.SetListener(nullptr);
    mStream.SetLostHandler(nullptr);
    mStream.Close();
}

// The event pointer is stored first because both handlers use it unchecked. They are installed
// even if PortAudio failed to initialise, which shows only in the returned status.
AudioDeviceBackend::Status PortAudioBackend::Initialize(AudioDeviceBackendEvents* events) {
    mEvents = events;
    mServer = mMonitor.Connect();
    mMonitor.SetListener(
        [this](platform::audio::AudioRoute const& previous, platform::audio::AudioRoute const& current) {
            // Route changes are dropped until AddRouteListener is called; the lost-stream handler
            // has no such gate.
            if (!mListening.load())
                return;
            // Only the loss of input counts as 2. Any other change, such as a different output
            // with the input still there, is reported as 1.
            bool inputGone = previous.inputAvailable && !current.inputAvailable;
            mEvents->OnBackendRouteChange(inputGone ? 2 : 1);
        });
    // A lost stream is reported as the start of an interruption, and this class never sends the
    // matching end.
    mStream.SetLostHandler([this] { mEvents->OnBackendInterruption(1); });
    return mStream.InitStatus();
}

AudioDeviceBackend::Status PortAudioBackend::SetActive(bool) { return 0; }

AudioDeviceBackend::Status PortAudioBackend::AddRouteListener() {
    mListening.store(true);
    return 0;
}

AudioDeviceBackend::Status PortAudioBackend::RemoveRouteListener() {
    mListening.store(false);
    return 0;
}

// The connection is tested on each call, so a server that drops out later also leads to the fixed
// route.
platform::audio::AudioRoute PortAudioBackend::CurrentRoute() const {
    if (mServer && mMonitor.IsConnected())
        return mMonitor.Current();
    return platform::audio::FixedRoute(mStream.Facts().inputAvailable);
}

AudioDeviceBackend::Status PortAudioBackend::GetValue(SessionValue which, double& value) {
    if (auto status = mStream.InitStatus())
        return status;
    platform::audio::DeviceFacts facts = mStream.Facts();
    switch (which) {
        case SessionValue::OutputChannels: value = facts.outputChannels; break;
        case SessionValue::InputAvailable:
            // Both must agree: the route needs an input and PortAudio needs a device to record
            // from.
            value = CurrentRoute().inputAvailable && facts.inputAvailable ? 1.0 : 0.0;
            break;
        case SessionValue::InputChannels: value = facts.inputChannels; break;
        case SessionValue::InputLatency: value = facts.inputLatency; break;
        // An open stream reports its own rate; otherwise the device's figure stands in.
        case SessionValue::CurrentSampleRate: value = mStream.IsOpen() ? mStream.SampleRate() : facts.sampleRate; break;
        case SessionValue::PreferredSampleRate: value = mPreferredRate; break;
        case SessionValue::OutputLatency:
            value = mStream.IsOpen() ? mStream.OutputLatency() : facts.outputLatency;
            break;
        case SessionValue::CurrentIOBufferDuration: value = mStream.IsOpen() ? StreamFrames() / mRate : 0.0; break;
        case SessionValue::PreferredIOBufferDuration: value = mPreferredDuration; break;
    }
    return 0;
}

// Values other than these two are ignored, yet success is returned.
AudioDeviceBackend::Status PortAudioBackend::SetValue(SessionValue which, double value) {
    if (which == SessionValue::PreferredSampleRate)
        mPreferredRate = value;
    else if (which == SessionValue::PreferredIOBufferDuration)
        mPreferredDuration = static_cast<float>(value);
    return 0;
}

AudioDeviceBackend::Status PortAudioBackend::SetCategory(SessionCategory category) {
    bool leavesRecording = mCategory == SessionCategory::PlayAndRecord && category == SessionCategory::MediaPlayback;
    // Stored before the event is sent, so a handler that asks for the category gets the new one.
    mCategory = category;
    // A platform session interrupts its client when it drops the input; the
    // device expects that interruption and rebuilds its stream on it.
    if (leavesRecording)
        mEvents->OnBackendInterruption(1);
    return 0;
}

AudioDeviceBackend::Status PortAudioBackend::GetCategory(SessionCategory& category) {
    category = mCategory;
    return 0;
}

AudioDeviceBackend::Status PortAudioBackend::OverrideSpeakerDefault() { return 0; }

AudioDeviceBackend::Status PortAudioBackend::GetRoute(std::optional<std::string>& route) {
    route = CurrentRoute().name;
    return 0;
}

// Forgets the last build's input and target, since EnableIO can only switch input on.
AudioDeviceBackend::Status PortAudioBackend::CreateUnit() {
    mWithInput = false;
    mTarget = nullptr;
    return mStream.InitStatus();
}

AudioDeviceBackend::Status PortAudioBackend::EnableIO(bool input) {
    if (input)
        mWithInput = true;
    return 0;
}

AudioDeviceBackend::Status PortAudioBackend::SetStreamFormat(double sampleRate, int) {
    mRate = sampleRate;
    return 0;
}

AudioDeviceBackend::Status PortAudioBackend::SetRenderCallback(RenderTarget* target) {
    mTarget = target;
    return 0;
}

// Without a preference the duration is that of 1024 frames at 44100 Hz. Rounding goes up to a
// multiple of 4: 0.01 s at 44100 Hz is 441 frames, and (441 + 3) & ~3 gives 444. The clamp keeps
// the result between 4 and 4096, both multiples of 4 themselves.
int PortAudioBackend::StreamFrames() const {
    double duration = mPreferredDuration > 0.0f ? mPreferredDuration : 1024.0 / 44100.0;
    long frames = std::lround(duration * mRate);
    frames = std::clamp<long>((frames + 3) & ~3L, 4, 4096);
    return static_cast<int>(frames);
}

AudioDeviceBackend::Status PortAudioBackend::InitializeUnit() {
    return mStream.Open(mWithInput, mRate, StreamFrames(), mTarget);
}

AudioDeviceBackend::Status PortAudioBackend::StartUnit() { return mStream.Start(); }

// Stopping with no open stream counts as success, so callers need not track whether the build got
// that far.
AudioDeviceBackend::Status PortAudioBackend::StopUnit() { return mStream.IsOpen() ? mStream.Stop() : 0; }

void PortAudioBackend::DisposeUnit() { mStream.Close(); }
