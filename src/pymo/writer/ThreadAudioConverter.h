#pragma once
// Converts one audio file into another on a thread of its own, in chunks of
// 5 s, with progress. The destination's extension selects the format (".m4a"
// gives AAC, ".wav" WAVE). The source is only read, never changed.

#include <atomic>
#include <string>

#include "pymo/Thread.h"

namespace Pymo {

class ThreadAudioConverter : public ThreadDelegate {
public:
    static constexpr int kChunkFrames = 220500;

    ThreadAudioConverter();
    ~ThreadAudioConverter() override;
    ThreadAudioConverter(ThreadAudioConverter const&) = delete;
    ThreadAudioConverter& operator=(ThreadAudioConverter const&) = delete;

    void OnThreadRun() override;

    // Stops a conversion still running, then starts this one; true once both
    // files are open, false when one cannot be opened.
    bool Convert(const char* source, const char* destination);
    // As Convert, but returns as soon as the thread runs: the files open on
    // it, so a big source's indexing never holds the caller. A file that does
    // not open shows as IsDone and IsFailed. False only when the thread
    // cannot start (then done and failed at once).
    bool Start(const char* source, const char* destination);
    // Asks the conversion to stop and waits for it; a conversion stopped
    // before its end has failed.
    void Abort();
    // The conversion thread has finished, whatever the outcome.
    bool IsDone() const;
    // Read once IsDone: true when the conversion failed (a file that did not
    // open, a read or write error, or an Abort before the end).
    bool IsFailed() const;
    // Frames done over the source's frames, 0..1, after every chunk.
    float Progress() const;

private:
    void StopThread();

    std::string mSourcePath;
    std::string mDestinationPath;
    std::atomic<bool> mOpened{false};
    std::atomic<bool> mFailed{false};
    std::atomic<float> mProgress{0.0f};
    std::atomic<float> mDone{0.0f};
    std::atomic<float> mSucceeded{0.0f};
    Thread mConverterThread;
};

}  // namespace Pymo
