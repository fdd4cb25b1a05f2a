/*
 * Runs the audio session and output unit through a backend and passes sound between the unit and a
 * delegate. The control side (Play, Stop, route and interruption handling) configures the session
 * and rebuilds the unit whenever input availability or the session changes; backend events are
 * posted to it instead of being handled where they arrive. Render runs on the render thread and
 * shares two atomic input flags with the control side. The carry buffers between requests belong
 * to the render thread and are reset only while the unit is stopped.
 */
#include "audio/device/AUAudioHardware.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

constexpr double kSampleRate = 44100.0;
constexpr char kHeadsetRoute[] = "HeadsetInOut";
constexpr char kNoRoute[] = "NoAudioRouteDetected";

// printf's %<width>.<precision>f in the C locale, whatever the user's.
std::string Fixed(double value, int precision) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    // 64 characters are too few for a huge value (1e60 with 8 decimals needs 70), and that case
    // also yields "nan".
    if (ec != std::errc())
        return "nan";
    return std::string(text, end);
}

}  // namespace

// All sample buffers get their full size here, so the render path has nothing to allocate. The
// input buffer holds interleaved stereo, hence twice the frames.
AUAudioHardware::AUAudioHardware(MainThreadPoster post, std::unique_ptr<AudioDeviceBackend> backend)
    : mPost(std::move(post)),
      mBackend(std::move(backend)),
      mpInputBuffer(2 * kInputBufferFrames, 0.0f),
      mFakeIn(kMaxPieceFrames, 0.0f),
      mFakeL(kMaxPieceFrames, 0.0f),
      mFakeR(kMaxPieceFrames, 0.0f) {
    if (auto status = mBackend->Initialize(this))
        LogStatus("AudioSessionInitialize", status);
    if (auto status = mBackend->AddRouteListener())
        LogStatus("AudioSessionAddPropertyListener", status);
    else
        mRouteListenerInstalled = true;
    // Comes last because it queries and configures the session that Initialize has just set up.
    RetrieveInputAvailableAndApplyCategory();
}

AUAudioHardware::~AUAudioHardware() {
    Stop();
    // No event may reach this object once its members start going.
    mBackend.reset();
}

void AUAudioHardware::Setup(int bufferFrames, AudioHardwareDelegate* delegate) {
    // Stored before the refresh, which derives the requested buffer duration from it.
    mBufferFrames = bufferFrames;
    mpAudioDelegate = delegate;
    RefreshAudioSession();
}

void AUAudioHardware::Play() {
    mBackend->SetActive(true);
    // The first Play, or the first after Stop, does the full start; later calls only reactivate
    // the session and make sure a unit exists.
    if (!mSessionStarted) {
        // Stop removes the listener, so a restart has to install it again; this also retries an
        // installation that failed in the constructor.
        if (!mRouteListenerInstalled) {
            if (auto status = mBackend->AddRouteListener())
                LogStatus("AudioSessionAddPropertyListener", status);
            else
                mRouteListenerInstalled = true;
        }
        // Forced, so the delegate hears about the route before sound starts even if it is the same
        // as last time.
        CheckRouteChanged(true);
        AudioUnitInitAndPlay();
        GetCurrentRoute();
        mSessionStarted = true;
    }
    if (!mUnitInitialized)
        AudioUnitInitAndPlay();
}

void AUAudioHardware::Stop() {
    if (!mSessionStarted)
        return;
    mBackend->SetActive(false);
    if (mRouteListenerInstalled) {
        if (auto status = mBackend->RemoveRouteListener())
            LogStatus("AudioSessionRemovePropertyListener", status);
        mRouteListenerInstalled = false;
    }
    DisposeUnit();
    mSessionStarted = false;
}

// Only opens the input. It is muted again by CheckRouteChanged, so the user has to unmute after
// each route change and each full start.
void AUAudioHardware::Unmute() {
    if (mInputUnmuted.load(std::memory_order_relaxed)) {
        Log("*!*!* Unmute failed\n");
    } else {
        Log("User unmuted\n");
        mInputUnmuted.store(true, std::memory_order_relaxed);
    }
}

// Applies to one interruption: the listener clears the flag when it uses it.
void AUAudioHardware::SetIgnoringInterruptionListener(bool ignoring) { mIgnoringInterruption = ignoring; }

void AUAudioHardware::StopUnit() {
    if (auto status = mBackend->StopUnit())
        LogStatus("AudioOutputUnitStop", status);
}

// Does nothing without a unit, so it can be called before every rebuild. The unit is stopped
// before it is disposed of.
void AUAudioHardware::DisposeUnit() {
    if (!mUnitInitialized)
        return;
    StopUnit();
    mBackend->DisposeUnit();
    mUnitInitialized = false;
}

// Builds a new unit from scratch, replacing one that exists. A failing step is logged and the next
// one is still tried.
bool AUAudioHardware::AudioUnitInitAndPlay() {
    DisposeUnit();
    // The old stream is stopped: the render thread is not in here.
    mCarryFrames = 0;
    mInCarryFrames = 0;

    if (auto status = mBackend->CreateUnit())
        LogStatus("AudioComponentInstanceNew", status);
    if (auto status = mBackend->EnableIO(false))
        LogStatus("AudioOutputUnitPropertyEnableIO", status);
    if (auto status = mBackend->SetStreamFormat(kSampleRate, 2))
        LogStatus("SetAudioUnitProperty_StreamFormat", status);
    // The input side is switched on only when there is an input, so mInputAvailable must be up to
    // date before this runs.
    if (mInputAvailable.load(std::memory_order_relaxed))
        if (auto status = mBackend->EnableIO(true))
            LogStatus("AudioOutputUnitPropertyEnableIO", status);
    if (auto status = mBackend->SetRenderCallback(this))
        LogStatus("SetRenderCallback", status);
    // Stream format, input and output switches and the render callback are set before this, since
    // an audio unit is configured first and initialized afterwards.
    if (auto status = mBackend->InitializeUnit())
        LogStatus("AudioUnitInitialize", status);
    auto startStatus = mBackend->StartUnit();
    if (startStatus)
        LogStatus("AudioOutputUnitStart", startStatus);
    mUnitInitialized = true;
    return startStatus != 0;
}

std::string AUAudioHardware::getSystemInformations() {
    // The log is copied before the route is queried, so an error from that query shows up only in
    // the next report.
    std::string text = mLog;
    text += "\nCurrent route: ";
    text += GetCurrentRoute();
    text += "\n";
    return text;
}

// The result points either to a constant or to a member buffer that the next call overwrites; copy
// it to keep it.
char const* AUAudioHardware::GetCurrentRoute() {
    std::optional<std::string> route;
    if (auto status = mBackend->GetRoute(route))
        LogStatus("GetAudioRoute", status);
    if (!route)
        return kNoRoute;
    // At most 100 bytes, never cutting a UTF-8 sequence in two.
    std::size_t length = std::min<std::size_t>(route->size(), sizeof mReturnString - 1);
    // If a two-byte character occupies bytes 99 and 100, byte 100 is a continuation byte, so the
    // length steps back to 99 and the whole character is dropped.
    if (length < route->size())
        while (length > 0 && (static_cast<unsigned char>((*route)[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(mReturnString, route->data(), length);
    mReturnString[length] = '\0';
    return mReturnString;
}

void AUAudioHardware::CheckAtApplicationDidBecomeActive() {
    // The session is refreshed first, so that the new unit starts on an active session with the
    // preferred rate and buffer duration already requested.
    RefreshAudioSession();
    AudioUnitInitAndPlay();
}

void AUAudioHardware::RetrieveInputAvailableAndApplyCategory() {
    double available = 0.0;
    if (auto status = mBackend->GetValue(SessionValue::InputAvailable, available))
        LogStatus("GetHardwareInputAvailable", status);
    // Nothing is touched while availability stays the same, which spares a running unit a needless
    // restart on route changes that do not affect the input.
    bool inputAvailable = available != 0.0;
    if (inputAvailable == mInputAvailable.load(std::memory_order_relaxed))
        return;
    if (inputAvailable) {
        if (auto status = mBackend->SetCategory(SessionCategory::PlayAndRecord))
            LogStatus("SetCategoryPlayAndRec", status);
        if (auto status = mBackend->OverrideSpeakerDefault())
            LogStatus("OverrideCategoryDefaultToSpeaker", status);
    } else {
        if (auto status = mBackend->SetCategory(SessionCategory::MediaPlayback))
            LogStatus("SetCategoryMediaPlayback", status);
        // Remembered for SessionInterruptionListener, which answers the next interruption with a
        // restart instead of reporting it.
        mPlaybackSwitchPending = true;
    }
    // Must precede the rebuild below, which reads this flag to decide whether to enable input.
    mInputAvailable.store(inputAvailable, std::memory_order_relaxed);
    RefreshAudioSession();
    // Before the first Play only the session is adjusted; no unit is started.
    if (mSessionStarted)
        AudioUnitInitAndPlay();
}

// A failed query is logged under the label and counts as 0, so callers can go on without a check
// of their own.
double AUAudioHardware::Read(SessionValue which, char const* label) {
    double value = 0.0;
    if (auto status = mBackend->GetValue(which, value)) {
        LogStatus(label, status);
        return 0.0;
    }
    return value;
}

// Activates the session, records the hardware's values, requests 44100 Hz and the wanted buffer
// duration, then reads both back. Requests the system does not grant are only logged; playback
// goes on with whatever it gives.
void AUAudioHardware::RefreshAudioSession() {
    ++mRefreshCount;
    Log("Session refresh " + std::to_string(mRefreshCount) + "\n");
    mBackend->SetActive(true);

    double outputChannels = Read(SessionValue::OutputChannels, "GetHardwareOutputChannels");
    double inputAvailable = Read(SessionValue::InputAvailable, "GetHardwareInputAvailable");
    double inputChannels = 0.0;
    double inputLatency = 0.0;
    // Input values are asked for only when there is an input; otherwise they are logged as 0.
    if (inputAvailable != 0.0) {
        inputChannels = Read(SessionValue::InputChannels, "GetHardwareInputChannels");
        inputLatency = Read(SessionValue::InputLatency, "GetCurrentHardwareInputLatency");
    }
    double currentRate = Read(SessionValue::CurrentSampleRate, "GetCurrentSampleRate");
    double preferredRate = Read(SessionValue::PreferredSampleRate, "GetPreferredSampleRate");

    if (auto status = mBackend->SetValue(SessionValue::PreferredSampleRate, kSampleRate))
        LogStatus("SetCurrentSampleRate", status);

    double outputLatency = Read(SessionValue::OutputLatency, "GetCurrentHardwareOutputLatency");
    double currentDuration = Read(SessionValue::CurrentIOBufferDuration, "GetCurrentHardwareIOBufferDuration");
    double preferredDuration = Read(SessionValue::PreferredIOBufferDuration, "GetPreferredHardwareIOBufferDuration");

    // Frames become seconds: 512 frames at 44100 Hz are about 0.01161 s.
    float const duration = static_cast<float>(mBufferFrames / kSampleRate);
    if (auto status = mBackend->SetValue(SessionValue::PreferredIOBufferDuration, duration))
        LogStatus("SetPreferredHardwareIOBufferDuration", status);

    Log(" OutputChannels: " + Fixed(outputChannels, 0) + "\n");
    Log(" InputChannels: " + Fixed(inputChannels, 0) + "\n");
    Log(" InputAvailable: " + Fixed(inputAvailable, 0) + "\n");
    Log(" CurSampleRate: " + Fixed(currentRate, 8) + "\n");
    Log(" PrefSampleRate: " + Fixed(preferredRate, 8) + "\n");
    Log(" HwInputLatency: " + Fixed(inputLatency, 8) + "\n");
    Log(" HwOutputLatency: " + Fixed(outputLatency, 8) + "\n");
    Log(" CurrIOBufferDuration: " + Fixed(currentDuration, 8) + "\n");
    Log(" PrefIOBufferDuration: " + Fixed(preferredDuration, 8) + "\n");

    double rateAfter = Read(SessionValue::PreferredSampleRate, "GetPreferredSampleRateAfterSet");
    double durationAfter = Read(SessionValue::PreferredIOBufferDuration, "GetPreferredHardwareIOBufferDuration");
    Log(" PrefSampleRateAfterSet: " + Fixed(rateAfter, 8) + "\n");
    Log(" PrefIOBufferDurationAfter: " + Fixed(durationAfter, 8) + "\n");

    if (rateAfter != kSampleRate)
        LogError(" ERROR: Could not set sample rate to 44100\n");
    // Compared as floats because the request was one; against the double, the rounding alone could
    // look like a refusal.
    if (static_cast<float>(durationAfter) != duration) {
        LogError(" ERROR: Could not set buffersize to " + Fixed(mBufferFrames, 0) + " samples\n");
        LogError(" ERROR: Could not set buffersize to duration " + Fixed(duration, 8) + "\n");
    }
}

// Returns true when the route changed or the check was forced. Either way the input is muted
// again, and the delegate gets one of two calls, depending on whether the route really differs.
bool AUAudioHardware::CheckRouteChanged(bool forced) {
    std::string route = GetCurrentRoute();
    bool changed = route != mPreviousRoute;
    if (!changed && !forced)
        return false;
    Log(std::string("AudioRoute previous <") + mPreviousRoute + ">\n");
    // Updated before the delegate is called, so a nested check from there already compares against
    // the new route.
    std::snprintf(mPreviousRoute, sizeof mPreviousRoute, "%s", route.c_str());
    mInputUnmuted.store(false, std::memory_order_relaxed);
    Log(std::string("HeadsetInOutConnected: ") + (route == kHeadsetRoute ? "1" : "0") + "\n");
    Log("AudioRoute change to <" + route + "> (forced " + std::to_string(forced ? 1 : 0) + ")\n");
    if (changed) {
        if (mpAudioDelegate != nullptr)
            mpAudioDelegate->OnAudioRouteChange(mPreviousRoute);
    } else if (mpAudioDelegate != nullptr) {
        mpAudioDelegate->OnAudioPlayWithoutRouteChange();
    }
    return true;
}

void AUAudioHardware::SessionRouteChangeListener(int reason) {
    // An event posted before Stop can still arrive after it; with the listener flag cleared it is
    // dropped here.
    if (!mRouteListenerInstalled)
        return;
    // For this reason the category is only queried, so that a failure gets logged; route and unit
    // stay as they are.
    if (reason == 3) {
        SessionCategory category;
        if (auto status = mBackend->GetCategory(category))
            LogStatus("Couldn't get AudioSessionCategory", status);
        return;
    }
    // Input and category are settled first, so the delegate hears of the new route after any
    // rebuild of the unit.
    RetrieveInputAvailableAndApplyCategory();
    CheckRouteChanged(false);
}

void AUAudioHardware::SessionInterruptionListener(int state) {
    Log("Interruption listener event " + Fixed(state, 0) + "\n");
    SessionCategory category;
    if (auto status = mBackend->GetCategory(category))
        LogStatus("Couldn't get AudioSessionCategory", status);
    // Only state 1 is acted on; other states end with the log entry and the category query.
    if (state != 1)
        return;
    if (mIgnoringInterruption) {
        mIgnoringInterruption = false;
        if (mpAudioDelegate != nullptr)
            mpAudioDelegate->OnSessionBeginInterruption();
    } else if (mPlaybackSwitchPending && mSessionStarted) {
        // A switch to playback is pending, so the session and unit are restarted and the delegate
        // is not told. Clearing the flag lets the next interruption through to it.
        RefreshAudioSession();
        AudioUnitInitAndPlay();
        mPlaybackSwitchPending = false;
    } else if (mpAudioDelegate != nullptr) {
        mpAudioDelegate->OnSessionBeginInterruption();
    }
}

void AUAudioHardware::OnBackendRouteChange(int reason) {
    // The posted call may run after this object is gone, so it carries a weak token and does
    // nothing once that has expired. This holds as long as the object is destroyed on the thread
    // that runs the posted calls.
    std::weak_ptr<int> alive = mAliveToken;
    mPost([this, alive, reason] {
        if (alive.lock())
            SessionRouteChangeListener(reason);
    });
}

void AUAudioHardware::OnBackendInterruption(int state) {
    std::weak_ptr<int> alive = mAliveToken;
    mPost([this, alive, state] {
        if (alive.lock())
            SessionInterruptionListener(state);
    });
}

void AUAudioHardware::Render(float const* in, int inChannels, float* out, int outChannels, int frames) noexcept {
    // The code below writes interleaved stereo, so any other channel count gets silence.
    if (outChannels != 2) {
        std::fill(out, out + static_cast<std::size_t>(frames) * outChannels, 0.0f);
        return;
    }
    // Longer requests than the input buffer holds go through in passes.
    while (frames > 0) {
        int pass = std::min(frames, kInputBufferFrames);
        InOutSamples(in, inChannels, out, pass);
        if (in != nullptr)
            in += static_cast<std::size_t>(pass) * inChannels;
        out += static_cast<std::size_t>(pass) * 2;
        frames -= pass;
    }
}

void AUAudioHardware::InOutSamples(float const* in, int inChannels, float* out, int frames) noexcept {
    float* input = mpInputBuffer.data();
    // Sound from the input passes only when it is both available and unmuted. A mono input is
    // copied to both channels.
    if (in != nullptr && inChannels > 0 && mInputAvailable.load(std::memory_order_relaxed) &&
        mInputUnmuted.load(std::memory_order_relaxed)) {
        for (int i = 0; i < frames; ++i) {
            input[2 * i] = in[i * inChannels];
            input[2 * i + 1] = in[i * inChannels + (inChannels > 1 ? 1 : 0)];
        }
    } else {
        // A closed input becomes silence, so the delegate is still called and its output carries
        // on.
        std::fill(input, input + 2 * frames, 0.0f);
    }

    if (mpAudioDelegate == nullptr) {
        std::fill(out, out + 2 * frames, 0.0f);
        return;
    }

    // The delegate takes multiples of 4 frames, and each frame with the input
    // that came with it: the input frames beyond the last whole 4 wait for the
    // next request, and the output runs that far behind. The first request
    // that needs it sets the delay to 3 frames once, with silence, for good.
    int const total = mInCarryFrames + frames;
    // Clearing the two low bits rounds down to a multiple of 4: 6 frames give 4, and 2 wait.
    int const rendered = total & ~3;
    // Frames waiting on both sides add up to 0 at first and to 3 once this has run, and each
    // request keeps that sum. A first request of 6 renders 4, so 3 silent frames go in front; 3
    // rendered ones follow, 1 rendered frame and 2 input frames are left over. From then on there
    // is always enough to fill a request.
    if (mCarryFrames + rendered < frames && mCarryFrames + mInCarryFrames < kMaxCarryFrames) {
        int const silence = kMaxCarryFrames - mCarryFrames - mInCarryFrames;
        // Source and target overlap and the samples move up, so the copy has to start from the
        // end.
        std::copy_backward(mCarry, mCarry + 2 * mCarryFrames, mCarry + 2 * (mCarryFrames + silence));
        std::fill(mCarry, mCarry + 2 * silence, 0.0f);
        mCarryFrames += silence;
    }

    // Output left from the last request is older than anything rendered now and goes out first.
    int written = std::min(mCarryFrames, frames);
    std::copy(mCarry, mCarry + 2 * written, out);
    std::copy(mCarry + 2 * written, mCarry + 2 * mCarryFrames, mCarry);
    mCarryFrames -= written;

    float* fakeIn = mFakeIn.data();
    float* fakeL = mFakeL.data();
    float* fakeR = mFakeR.data();
    for (int done = 0; done < rendered;) {
        // The total is a multiple of 4, so each piece is one too as long as kMaxPieceFrames is.
        int const piece = std::min(rendered - done, kMaxPieceFrames);
        for (int i = 0; i < piece; ++i) {
            // A negative index means the frame came with an earlier request. With 2 waiting, the
            // first two are taken from mInCarry and the third is frame 0 of the new input. The
            // delegate gets the left channel only.
            int const k = done + i - mInCarryFrames;
            fakeIn[i] = k < 0 ? mInCarry[done + i] : input[2 * k];
        }
        mpAudioDelegate->OnSamples(fakeIn, fakeL, fakeR, piece);

        // What still fits this request goes straight out; the rest of the piece is put into the
        // carry for the next one.
        int const direct = std::min(piece, frames - written);
        float* o = out + 2 * written;
        int i = 0;
        for (; i + 4 <= direct; i += 4) {
            o[0] = fakeL[i];
            o[1] = fakeR[i];
            o[2] = fakeL[i + 1];
            o[3] = fakeR[i + 1];
            o[4] = fakeL[i + 2];
            o[5] = fakeR[i + 2];
            o[6] = fakeL[i + 3];
            o[7] = fakeR[i + 3];
            o += 8;
        }
        // The carry written earlier can leave a remainder that is not a multiple of 4, as with the
        // 3 frames in the example above.
        for (; i < direct; ++i) {
            *o++ = fakeL[i];
            *o++ = fakeR[i];
        }
        written += direct;
        for (int k = direct; k < piece; ++k) {
            mCarry[2 * mCarryFrames] = fakeL[k];
            mCarry[2 * mCarryFrames + 1] = fakeR[k];
            ++mCarryFrames;
        }
        done += piece;
    }

    // Input frames not yet rendered, oldest first.
    int const left = total - rendered;
    // Gathered separately because the frames may come from mInCarry itself: 2 waiting and 1 new
    // make 3, too few to render, so all of them are kept.
    float kept[kMaxCarryFrames];
    for (int i = 0; i < left; ++i) {
        int const k = rendered + i - mInCarryFrames;
        kept[i] = k < 0 ? mInCarry[rendered + i] : input[2 * k];
    }
    std::copy(kept, kept + left, mInCarry);
    mInCarryFrames = left;
}

void AUAudioHardware::Log(std::string const& text) { mLog += text; }

void AUAudioHardware::LogError(std::string const& text) {
    mLog += text;
    std::cout << text << std::flush;
}

void AUAudioHardware::LogStatus(char const* label, AudioDeviceBackend::Status status) {
    // The status's bytes in memory order, as its four-character code reads.
    char code[5] = {};
    auto bits = static_cast<std::uint32_t>(status);
    for (int i = 0; i < 4; ++i) {
        // Takes the lowest byte first: 0x64636261 reads "abcd". A zero byte ends the text and
        // unprintable bytes become question marks, so a status of 1 shows as "?".
        auto byte = static_cast<unsigned char>(bits >> (8 * i));
        if (byte == 0)
            break;
        code[i] = (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
    }
    char line[256];
    std::snprintf(line, sizeof line, "Status of %s error: %08X %d (%s)", label, static_cast<unsigned>(bits),
                  static_cast<int>(status), code);
    LogError(std::string("ERROR: ") + line + "\n");
}
