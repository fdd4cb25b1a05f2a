#pragma once
// A thin layer over PortAudio: one stream of interleaved float, duplex or
// output only, at a fixed rate and a fixed buffer length.

#include <atomic>
#include <functional>
#include <ostream>
#include <string>

#include "platform/audio/Realtime.h"

struct PaStreamCallbackTimeInfo;

namespace platform::audio {

// Called on the audio thread; must not allocate, lock or wait.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    // in is null without an input; both are interleaved.
    virtual void Render(float const* in, int inChannels, float* out, int outChannels, int frames) noexcept = 0;
};

// What the default devices offer.
struct DeviceFacts {
    bool outputAvailable = false;
    bool inputAvailable = false;
    int outputChannels = 0;
    int inputChannels = 0;
    double sampleRate = 0.0;
    double inputLatency = 0.0;
    double outputLatency = 0.0;
};

class PortAudioStream {
public:
    PortAudioStream();
    ~PortAudioStream();
    PortAudioStream(PortAudioStream const&) = delete;
    PortAudioStream& operator=(PortAudioStream const&) = delete;

    // Statuses are PortAudio's: 0 success, negative error codes.
    int InitStatus() const { return mInitStatus; }
    static std::string ErrorText(int status);

    DeviceFacts Facts() const;

    // Stereo output, and the input's first two channels (or its one) when asked.
    int Open(bool withInput, double sampleRate, int framesPerBuffer, RenderTarget* target);
    int Start();
    int Stop();
    void Close();
    bool IsOpen() const { return mStream != nullptr; }
    bool HasInput() const { return mInputChannels > 0; }
    // The stream's own figures; 0 when closed.
    double SampleRate() const;
    double OutputLatency() const;

    // Each start asks for real-time scheduling of the render thread, from its
    // first callback, and writes a line to the log when it is refused. Tests
    // give a call that refuses, and their own log.
    void SetRealtimeRequest(SchedulingCall call, std::ostream& log);
    // Of the last start: -1 not known yet, 0 granted, else the error number.
    int PriorityError() const { return mPriorityError.load(std::memory_order_acquire); }

    // Called on PortAudio's thread when the stream ends without being asked to,
    // as when its device goes away.
    void SetLostHandler(std::function<void()> handler) { mLostHandler = std::move(handler); }

private:
    static int Callback(void const* input, void* output, unsigned long frames, PaStreamCallbackTimeInfo const* timeInfo,
                        unsigned long statusFlags, void* user);
    static void Finished(void* user);

    int mInitStatus = 0;
    void* mStream = nullptr;
    RenderTarget* mTarget = nullptr;
    int mInputChannels = 0;
    std::atomic<bool> mStopping{false};
    std::function<void()> mLostHandler;
    std::atomic<bool> mRaisePriority{false};
    std::atomic<int> mPriorityError{-1};
    SchedulingCall mSchedulingCall = nullptr;
    std::ostream* mLog;
};

}  // namespace platform::audio
