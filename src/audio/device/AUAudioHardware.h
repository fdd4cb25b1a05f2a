#pragma once
// The audio device over a back-end's session and stream: category by input
// availability, 44100 Hz with a preferred buffer, the render path that hands
// the delegate pieces of at most 256 frames (multiples of 4), the route and
// interruption listeners, and the in-memory session log.

#include "audio/device/AudioDeviceBackend.h"
#include "audio/device/AudioHardware.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class AUAudioHardware : public AudioHardware, private AudioDeviceBackendEvents, private platform::audio::RenderTarget {
public:
    AUAudioHardware(MainThreadPoster post, std::unique_ptr<AudioDeviceBackend> backend);
    ~AUAudioHardware() override;

    void Setup(int bufferFrames, AudioHardwareDelegate* delegate) override;
    void Play() override;
    void Stop() override;
    void Unmute() override;
    bool AudioUnitInitAndPlay() override;
    std::string getSystemInformations() override;
    char const* GetCurrentRoute() override;
    void CheckAtApplicationDidBecomeActive() override;
    void SetIgnoringInterruptionListener(bool ignoring) override;

    // Main thread; what the route and interruption events end in.
    void SessionRouteChangeListener(int reason);
    void SessionInterruptionListener(int state);

    // The largest piece handed to the delegate.
    static constexpr int kMaxPieceFrames = 256;
    // Requests longer than this are taken in several passes.
    static constexpr int kInputBufferFrames = 4096;

protected:
    AudioDeviceBackend& Backend() { return *mBackend; }
    AudioDeviceBackend const& Backend() const { return *mBackend; }
    bool SessionStarted() const { return mSessionStarted; }

private:
    void RetrieveInputAvailableAndApplyCategory();
    void RefreshAudioSession();
    bool CheckRouteChanged(bool forced);
    void StopUnit();
    void DisposeUnit();

    void OnBackendRouteChange(int reason) override;
    void OnBackendInterruption(int state) override;
    void Render(float const* in, int inChannels, float* out, int outChannels, int frames) noexcept override;
    void InOutSamples(float const* in, int inChannels, float* out, int frames) noexcept;

    void Log(std::string const& text);
    void LogStatus(char const* label, AudioDeviceBackend::Status status);
    void LogError(std::string const& text);  // also to standard output
    double Read(SessionValue which, char const* label);

    MainThreadPoster mPost;
    std::unique_ptr<AudioDeviceBackend> mBackend;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    std::weak_ptr<int> const mAliveToken = mAlive;

    int mBufferFrames = 1024;
    bool mSessionStarted = false;
    AudioHardwareDelegate* mpAudioDelegate = nullptr;
    std::atomic<bool> mInputAvailable{false};
    std::atomic<bool> mInputUnmuted{false};
    std::vector<float> mpInputBuffer;  // interleaved stereo
    bool mUnitInitialized = false;
    bool mPlaybackSwitchPending = false;
    bool mIgnoringInterruption = false;
    bool mRouteListenerInstalled = false;
    char mPreviousRoute[130] = {};
    char mReturnString[101] = {};
    std::string mLog;
    int mRefreshCount = 0;

    // Render thread only: the pieces handed over; the input frames of a
    // request beyond its last whole 4, kept for the next one; and the output
    // frames rendered beyond a request (the delay that keeps the two in step).
    static constexpr int kMaxCarryFrames = 3;
    std::vector<float> mFakeIn, mFakeL, mFakeR;
    float mInCarry[kMaxCarryFrames] = {};
    int mInCarryFrames = 0;
    float mCarry[2 * (kMaxCarryFrames + 1)] = {};
    int mCarryFrames = 0;
};
