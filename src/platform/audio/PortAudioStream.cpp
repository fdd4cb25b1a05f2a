/*
 * Runs one PortAudio stream on the default devices and hands each buffer to a RenderTarget on the
 * audio thread. The calls go Open, Start, Stop, Close; Open first closes an earlier stream, and
 * the destructor closes before it ends the library. The two threads talk through atomics: Start
 * sets a flag that makes the first callback raise its own priority and store the result, while
 * Stop and Close set one that tells Finished the end was wanted.
 */
#include "platform/audio/PortAudioStream.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

namespace platform::audio {

// PortAudio counts its initialisations, so several of these objects can live at once. A failure is
// kept, and Open then returns it without touching a device.
PortAudioStream::PortAudioStream() : mInitStatus(Pa_Initialize()), mLog(&std::cout) {}

void PortAudioStream::SetRealtimeRequest(SchedulingCall call, std::ostream& log) {
    mSchedulingCall = call;
    mLog = &log;
}

PortAudioStream::~PortAudioStream() {
    Close();
    // Only a successful Pa_Initialize may be paired with Pa_Terminate.
    if (mInitStatus == paNoError)
        Pa_Terminate();
}

std::string PortAudioStream::ErrorText(int status) { return Pa_GetErrorText(status); }

DeviceFacts PortAudioStream::Facts() const {
    DeviceFacts facts;
    if (mInitStatus != paNoError)
        return facts;
    // Without a default device the index is paNoDevice, for which Pa_GetDeviceInfo gives null, and
    // the fields keep their zeros.
    if (PaDeviceInfo const* out = Pa_GetDeviceInfo(Pa_GetDefaultOutputDevice()); out != nullptr) {
        facts.outputAvailable = out->maxOutputChannels > 0;
        facts.outputChannels = out->maxOutputChannels;
        facts.sampleRate = out->defaultSampleRate;
        facts.outputLatency = out->defaultLowOutputLatency;
    }
    if (PaDeviceInfo const* in = Pa_GetDeviceInfo(Pa_GetDefaultInputDevice()); in != nullptr) {
        facts.inputAvailable = in->maxInputChannels > 0;
        facts.inputChannels = in->maxInputChannels;
        facts.inputLatency = in->defaultLowInputLatency;
    }
    return facts;
}

int PortAudioStream::Open(bool withInput, double sampleRate, int framesPerBuffer, RenderTarget* target) {
    Close();
    if (mInitStatus != paNoError)
        return mInitStatus;
    PaDeviceIndex outDevice = Pa_GetDefaultOutputDevice();
    PaDeviceInfo const* outInfo = Pa_GetDeviceInfo(outDevice);
    if (outInfo == nullptr)
        return paDeviceUnavailable;
    PaStreamParameters out{outDevice, 2, paFloat32, outInfo->defaultLowOutputLatency, nullptr};

    PaStreamParameters in{};
    PaStreamParameters* inPointer = nullptr;
    mInputChannels = 0;
    if (withInput) {
        PaDeviceIndex inDevice = Pa_GetDefaultInputDevice();
        PaDeviceInfo const* inInfo = Pa_GetDeviceInfo(inDevice);
        // Input is a wish and not a condition: without a usable device the stream opens for output
        // only and still succeeds, so callers learn the outcome from HasInput.
        if (inInfo != nullptr && inInfo->maxInputChannels > 0) {
            // A mono microphone gives 1, an interface with eight inputs gives 2.
            mInputChannels = std::min(inInfo->maxInputChannels, 2);
            in = PaStreamParameters{inDevice, mInputChannels, paFloat32, inInfo->defaultLowInputLatency, nullptr};
            inPointer = &in;
        }
    }

    // The callback reads the target without a lock, so it must be in place before the stream can
    // run.
    mTarget = target;
    PaStream* stream = nullptr;
    // A fixed frames-per-buffer makes PortAudio hand over exactly that many
    // frames every time, whatever the host buffer is.
    PaError status = Pa_OpenStream(&stream, inPointer, &out, sampleRate, static_cast<unsigned long>(framesPerBuffer),
                                   paNoFlag, &PortAudioStream::Callback, this);
    if (status != paNoError) {
        mInputChannels = 0;
        return status;
    }
    mStream = stream;
    // PortAudio accepts this only while the stream is stopped, so it is done here, before any
    // Start.
    Pa_SetStreamFinishedCallback(stream, &PortAudioStream::Finished);
    return paNoError;
}

int PortAudioStream::Start() {
    if (mStream == nullptr)
        return paBadStreamPtr;
    // The flags are reset before Pa_StartStream, because the first callback may run before that
    // call returns.
    mStopping.store(false, std::memory_order_relaxed);
    mPriorityError.store(-1, std::memory_order_relaxed);
    mRaisePriority.store(true, std::memory_order_relaxed);
    PaError const status = Pa_StartStream(mStream);
    if (status != paNoError)
        return status;
    // The first callback comes within a buffer or two; a device that is slower
    // than that only goes without the line.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    // The callback stores 0 or an error number, which ends the wait. The line is written on this
    // side because the audio thread must not block on a log.
    while (PriorityError() < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (int const error = PriorityError(); error > 0)
        *mLog << PriorityRefusedLine(error) << std::flush;
    return status;
}

int PortAudioStream::Stop() {
    if (mStream == nullptr)
        return paBadStreamPtr;
    // Set before stopping, since Finished runs as the stream winds down and would otherwise report
    // a lost device.
    mStopping.store(true, std::memory_order_relaxed);
    // Pa_StopStream returns an error for a stream that is already stopped; here that counts as
    // success.
    if (Pa_IsStreamStopped(mStream) == 1)
        return paNoError;
    return Pa_StopStream(mStream);
}

void PortAudioStream::Close() {
    if (mStream == nullptr)
        return;
    mStopping.store(true, std::memory_order_relaxed);
    Pa_CloseStream(mStream);
    mStream = nullptr;
    // Dropped only after Pa_CloseStream, when no callback can be using it any more.
    mTarget = nullptr;
    mInputChannels = 0;
}

double PortAudioStream::SampleRate() const {
    PaStreamInfo const* info = mStream != nullptr ? Pa_GetStreamInfo(mStream) : nullptr;
    return info != nullptr ? info->sampleRate : 0.0;
}

double PortAudioStream::OutputLatency() const {
    PaStreamInfo const* info = mStream != nullptr ? Pa_GetStreamInfo(mStream) : nullptr;
    return info != nullptr ? info->outputLatency : 0.0;
}

int PortAudioStream::Callback(void const* input, void* output, unsigned long frames, PaStreamCallbackTimeInfo const*,
                              unsigned long, void* user) {
    auto* self = static_cast<PortAudioStream*>(user);
    auto* out = static_cast<float*>(output);
    // Done once for each Start, and from here because the priority is raised for the calling
    // thread. The release store pairs with the acquire load in PriorityError.
    if (self->mRaisePriority.load(std::memory_order_relaxed)) {
        self->mRaisePriority.store(false, std::memory_order_relaxed);
        self->mPriorityError.store(RaiseCurrentThreadPriority(self->mSchedulingCall), std::memory_order_release);
    }
    if (self->mTarget == nullptr) {
        // PortAudio does not clear the buffer, so silence has to be written: 256 frames of two
        // channels are 512 floats.
        std::fill(out, out + frames * 2, 0.0f);
        return paContinue;
    }
    // An output-only stream has a null input, and the channel count passed on drops to 0 with it.
    self->mTarget->Render(static_cast<float const*>(input), input != nullptr ? self->mInputChannels : 0, out, 2,
                          static_cast<int>(frames));
    return paContinue;
}

void PortAudioStream::Finished(void* user) {
    auto* self = static_cast<PortAudioStream*>(user);
    // Runs after a wanted stop as well; mStopping tells that apart from a stream that ended by
    // itself.
    if (!self->mStopping.load(std::memory_order_relaxed) && self->mLostHandler)
        self->mLostHandler();
}

}  // namespace platform::audio
