/*
 * Stands in for an audio platform in memory, so the device code above it builds, starts and
 * renders a stream with no sound hardware. The backend answers session and stream calls from its
 * options and a few fields, and a table of forced statuses makes chosen calls fail.
 * NullAudioHardware hands the backend to its base class, then reaches back into it to change
 * options, send events or pump a request. In paced mode a thread started by StartUnit does the
 * pumping, and stopping or disposing of the unit joins it.
 */
#include "audio/device/NullAudioHardware.h"

#include <chrono>

// The null back-end: keeps the session values a platform would, fails the
// calls it is told to, and renders only when pumped (or, paced, on its thread).
class NullAudioBackend : public AudioDeviceBackend {
public:
    using Call = NullAudioHardware::Call;

    NullAudioBackend(NullAudioHardware::Options options, bool paced) : mOptions(std::move(options)), mPaced(paced) {}
    // Joins the pacer, because destroying a std::thread that is still joinable ends the process.
    ~NullAudioBackend() override { StopPacer(); }

    Status Fail(Call call) const {
        auto found = mOptions.failures.find(call);
        return found == mOptions.failures.end() ? 0 : found->second;
    }

    Status Initialize(AudioDeviceBackendEvents* events) override {
        mEvents = events;
        return Fail(Call::Initialize);
    }
    Status SetActive(bool) override { return 0; }
    Status AddRouteListener() override { return Fail(Call::AddRouteListener); }
    Status RemoveRouteListener() override { return Fail(Call::RemoveRouteListener); }
    Status GetValue(SessionValue which, double& value) override {
        if (auto status = Fail(Call::GetValue))
            return status;
        switch (which) {
            case SessionValue::OutputChannels: value = 2; break;
            case SessionValue::InputAvailable: value = mOptions.inputAvailable ? 1 : 0; break;
            case SessionValue::InputChannels: value = mOptions.inputAvailable ? 1 : 0; break;
            case SessionValue::InputLatency: value = 0.0029; break;
            case SessionValue::CurrentSampleRate: value = 44100.0; break;
            case SessionValue::PreferredSampleRate: value = mPreferredRate; break;
            case SessionValue::OutputLatency: value = 0.0029; break;
            // Fixed at 128 frames, about 2.9 ms, while running, whatever duration was preferred.
            case SessionValue::CurrentIOBufferDuration: value = mRunning ? 128 / 44100.0 : 0.0; break;
            case SessionValue::PreferredIOBufferDuration: value = mPreferredDuration; break;
        }
        return 0;
    }
    Status SetValue(SessionValue which, double value) override {
        if (auto status = Fail(Call::SetValue))
            return status;
        // Reports success but keeps the old value, so a caller notices the refusal only by reading
        // the value back.
        if (mOptions.refusesPreferences)
            return 0;
        if (which == SessionValue::PreferredSampleRate)
            mPreferredRate = value;
        if (which == SessionValue::PreferredIOBufferDuration)
            mPreferredDuration = static_cast<float>(value);
        return 0;
    }
    Status SetCategory(SessionCategory category) override {
        if (auto status = Fail(Call::SetCategory))
            return status;
        mCategory = category;
        return 0;
    }
    // The category is written even when a failure status is returned.
    Status GetCategory(SessionCategory& category) override {
        category = mCategory;
        return Fail(Call::GetCategory);
    }
    Status OverrideSpeakerDefault() override { return Fail(Call::OverrideSpeakerDefault); }
    Status GetRoute(std::optional<std::string>& route) override {
        if (auto status = Fail(Call::GetRoute)) {
            route.reset();
            return status;
        }
        route = mOptions.route;
        return 0;
    }

    // Clears the input flag of the previous build, since EnableIO only ever sets it. DisposeUnit
    // leaves the flag alone, so StreamHasInput keeps describing the last build.
    Status CreateUnit() override {
        mWithInput = false;
        return Fail(Call::CreateUnit);
    }
    Status EnableIO(bool input) override {
        if (auto status = Fail(Call::EnableIO))
            return status;
        if (input)
            mWithInput = true;
        return 0;
    }
    Status SetStreamFormat(double, int) override { return Fail(Call::SetStreamFormat); }
    Status SetRenderCallback(RenderTarget* target) override {
        if (auto status = Fail(Call::SetRenderCallback))
            return status;
        mTarget = target;
        return 0;
    }
    Status InitializeUnit() override {
        if (auto status = Fail(Call::InitializeUnit))
            return status;
        // Counts only builds that got this far without a forced failure.
        ++mBuilds;
        return 0;
    }
    // In paced mode the thread renders at once and uses mTarget unchecked, so SetRenderCallback
    // must have succeeded before this.
    Status StartUnit() override {
        if (auto status = Fail(Call::StartUnit))
            return status;
        mRunning = true;
        if (mPaced)
            StartPacer();
        return 0;
    }
    // The stream really stops even when a failure is forced; only the returned status differs.
    Status StopUnit() override {
        StopPacer();
        mRunning = false;
        return Fail(Call::StopUnit);
    }
    void DisposeUnit() override {
        // The join comes before mTarget is cleared because Pace reads the pointer without a lock.
        StopPacer();
        mRunning = false;
        mTarget = nullptr;
    }

    bool Pump(int frames, float const* in, int inChannels, float* out) {
        if (!mRunning || mTarget == nullptr)
            return false;
        // A stream built without input gets null and 0 channels even if the caller supplied
        // samples, and so does an input stream pumped with null.
        mTarget->Render(mWithInput ? in : nullptr, mWithInput && in != nullptr ? inChannels : 0, out, 2, frames);
        return true;
    }

    void StartPacer() {
        // Assigning to a std::thread that is still joinable ends the process, so an earlier pacer
        // is joined first. With no other thread left, mPacing can then be set without the lock.
        StopPacer();
        mPacing = true;
        mPacer = std::thread([this] { Pace(); });
    }
    // The flag changes under the mutex so that Pace cannot miss it between testing its predicate
    // and going to sleep. The lock is released before the join because Pace needs it to leave its
    // loop. Harmless when no pacer exists, but it must not run on the pacer thread, which cannot
    // join itself.
    void StopPacer() {
        {
            std::lock_guard<std::mutex> lock(mPaceMutex);
            mPacing = false;
        }
        mPaceWake.notify_all();
        if (mPacer.joinable())
            mPacer.join();
    }
    // Renders 128 frames with silent mono input, then sleeps until an absolute deadline. Deadlines
    // advance by a fixed period, 128 / 44100 s or about 2.902 ms, instead of being counted from
    // the end of a render, so delays do not add up: after a late pass the wait returns at once and
    // the loop catches up.
    void Pace() {
        constexpr int kFrames = 128;
        float in[kFrames] = {};
        float out[2 * kFrames];
        auto const period = std::chrono::duration<double>(kFrames / 44100.0);
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mPaceMutex);
        while (mPacing) {
            // Rendering runs unlocked, so StopPacer can clear the flag meanwhile and waits for one
            // piece at most.
            lock.unlock();
            mTarget->Render(mWithInput ? in : nullptr, mWithInput ? 1 : 0, out, 2, kFrames);
            mPumped.fetch_add(kFrames, std::memory_order_relaxed);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            lock.lock();
            mPaceWake.wait_until(lock, next, [this] { return !mPacing; });
        }
    }

    NullAudioHardware::Options mOptions;
    bool const mPaced;
    AudioDeviceBackendEvents* mEvents = nullptr;
    double mPreferredRate = 0.0;
    float mPreferredDuration = 0.0f;
    SessionCategory mCategory = SessionCategory::None;
    bool mWithInput = false;
    bool mRunning = false;
    RenderTarget* mTarget = nullptr;
    int mBuilds = 0;

    std::thread mPacer;
    // Guards mPacing only; the other fields the pacer reads must stay unchanged while it runs.
    std::mutex mPaceMutex;
    std::condition_variable mPaceWake;
    bool mPacing = false;
    std::atomic<long long> mPumped{0};
};

NullAudioHardware::NullAudioHardware(MainThreadPoster post) : NullAudioHardware(std::move(post), Options{}, false) {}

NullAudioHardware::NullAudioHardware(MainThreadPoster post, Options options)
    : NullAudioHardware(std::move(post), std::move(options), false) {}

NullAudioHardware::NullAudioHardware(MainThreadPoster post, Options options, bool paced)
    : AUAudioHardware(std::move(post), std::make_unique<NullAudioBackend>(std::move(options), paced)) {}

NullAudioHardware::~NullAudioHardware() = default;

// The unchecked cast holds because every constructor here ends in the one that passes a
// NullAudioBackend to the base.
NullAudioBackend& NullAudioHardware::Null() { return static_cast<NullAudioBackend&>(Backend()); }

NullAudioBackend const& NullAudioHardware::Null() const { return static_cast<NullAudioBackend const&>(Backend()); }

bool NullAudioHardware::Pump(int frames, float const* in, int inChannels, float* out) {
    return Null().Pump(frames, in, inChannels, out);
}

// The options change before the event goes out, so a handler that queries the route or input
// availability already sees the new state. The event pointer comes from Initialize, which stores
// it even when told to fail.
void NullAudioHardware::InjectRoute(std::optional<std::string> route, bool inputAvailable, int reason) {
    Null().mOptions.route = std::move(route);
    Null().mOptions.inputAvailable = inputAvailable;
    Null().mEvents->OnBackendRouteChange(reason);
}

void NullAudioHardware::InjectRouteChangeReason(int reason) { Null().mEvents->OnBackendRouteChange(reason); }

void NullAudioHardware::InjectInterruption(int state) { Null().mEvents->OnBackendInterruption(state); }

// Status 0 removes the entry, and any other value replaces the earlier one. It takes effect from
// the next call of that kind and does not touch a stream already running.
void NullAudioHardware::SetFailure(Call call, int status) {
    if (status == 0)
        Null().mOptions.failures.erase(call);
    else
        Null().mOptions.failures[call] = status;
}

bool NullAudioHardware::StreamRunning() const { return Null().mRunning; }

bool NullAudioHardware::StreamHasInput() const { return Null().mWithInput; }

int NullAudioHardware::StreamBuilds() const { return Null().mBuilds; }

SessionCategory NullAudioHardware::Category() const { return Null().mCategory; }

// The value was stored as a float, so 0.0029 comes back slightly different and needs a tolerance
// when compared.
double NullAudioHardware::PreferredIOBufferDuration() const { return Null().mPreferredDuration; }

PacedNullAudioHardware::PacedNullAudioHardware(MainThreadPoster post, Options options)
    : NullAudioHardware(std::move(post), std::move(options), true) {}

// The pacer renders into the device, so playback is stopped here, before the base classes and
// their buffers are destroyed.
PacedNullAudioHardware::~PacedNullAudioHardware() { Stop(); }

long long PacedNullAudioHardware::PumpedFrames() const { return Null().mPumped.load(std::memory_order_relaxed); }
