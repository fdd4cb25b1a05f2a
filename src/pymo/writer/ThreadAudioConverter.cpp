/*
 * Copies a source audio file into a new destination in chunks on a worker thread, while the caller
 * follows it through atomic flags. Start resets the flags and launches the thread; Convert is
 * Start plus a wait until both files are open or one has failed. OnThreadRun opens the reader,
 * then the writer, sets mOpened, and runs the read and write loop. mFailed speaks of the start and
 * the opening only; a later error shows through mSucceeded once mDone is set.
 */
#include "pymo/writer/ThreadAudioConverter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "pymo/AudioBuffer.h"
#include "pymo/AudioFile.h"
#include "pymo/writer/AudioEAFWriter.h"

namespace Pymo {

ThreadAudioConverter::ThreadAudioConverter() = default;

ThreadAudioConverter::~ThreadAudioConverter() { StopThread(); }

void ThreadAudioConverter::StopThread() {
    mConverterThread.RequestStop();
    mConverterThread.Stop();
    mOpened.store(false, std::memory_order_release);
}

bool ThreadAudioConverter::Start(const char* source, const char* destination) {
    // Also joins a thread that ended by itself.
    StopThread();
    // The old thread has been stopped by now, so it can no longer overwrite the flags or read the
    // paths while they change.
    mOpened.store(false);
    mFailed.store(false);
    mProgress.store(0.0f);
    mDone.store(0.0f);
    mSucceeded.store(0.0f);
    mSourcePath = source;
    mDestinationPath = destination;
    mConverterThread.Start(this);
    if (!mConverterThread.IsRunning()) {
        mFailed.store(true);
        mDone.store(1.0f);
        return false;
    }
    return true;
}

bool ThreadAudioConverter::Convert(const char* source, const char* destination) {
    if (!Start(source, destination))
        return false;
    for (;;) {
        // mOpened stays set after the thread ends, so a conversion that finishes within one sleep
        // still counts as started.
        if (mOpened.load(std::memory_order_acquire))
            return true;
        if (mFailed.load(std::memory_order_acquire)) {
            mConverterThread.Stop();  // it ends by itself; leave no thread behind
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ThreadAudioConverter::Abort() { StopThread(); }

bool ThreadAudioConverter::IsDone() const { return mDone.load(std::memory_order_acquire) != 0.0f; }

// The acquire in IsDone pairs with the release in OnThreadRun, which makes the relaxed read of
// mSucceeded see the final outcome. While the thread still runs, this is false.
bool ThreadAudioConverter::IsFailed() const { return IsDone() && mSucceeded.load(std::memory_order_relaxed) == 0.0f; }

float ThreadAudioConverter::Progress() const { return mProgress.load(std::memory_order_relaxed); }

void ThreadAudioConverter::OnThreadRun() {
    // The outcome is stored before mDone, so whoever sees mDone set also sees the matching
    // mSucceeded.
    auto finish = [this](bool success) {
        mSucceeded.store(success ? 1.0f : 0.0f, std::memory_order_relaxed);
        mDone.store(1.0f, std::memory_order_release);
    };

    AudioFile reader;
    if (!reader.Open(mSourcePath.c_str())) {
        mFailed.store(true, std::memory_order_release);
        finish(false);
        return;
    }
    // Stopped while the source opened: leave no destination behind.
    if (!mConverterThread.ShouldContinue()) {
        reader.Close();
        mFailed.store(true, std::memory_order_release);
        finish(false);
        return;
    }
    AudioEAFWriter writer;
    if (!writer.Open(mDestinationPath.c_str())) {
        reader.Close();
        mFailed.store(true, std::memory_order_release);
        finish(false);
        return;
    }
    mOpened.store(true, std::memory_order_release);

    AudioBuffer chunk;
    // A failed allocation skips the loop but still closes both files below.
    bool success = chunk.AllocateMaxFrames(kChunkFrames);
    reader.SetMaxFrames(kChunkFrames);
    writer.SetMaxFrames(kChunkFrames);

    unsigned long long const total = reader.DurationFrames();
    unsigned long long position = 0;
    while (success && position < total) {
        if (!mConverterThread.ShouldContinue()) {
            success = false;  // stopped before the end: the destination is short
            break;
        }
        // The last chunk is the remainder: 500000 frames go as 220500, 220500 and 59000, with
        // progress 0.441, 0.882 and 1.
        unsigned long long const frames = std::min<unsigned long long>(total - position, kChunkFrames);
        if (!reader.Read(chunk.mBuffers, position, frames, false)) {
            mProgress.store(static_cast<float>(static_cast<double>(position + frames) / static_cast<double>(total)),
                            std::memory_order_relaxed);
            success = false;
            break;
        }
        bool const wrote = writer.Write(chunk.mBuffers, frames);
        position += frames;
        mProgress.store(static_cast<float>(static_cast<double>(position) / static_cast<double>(total)),
                        std::memory_order_relaxed);
        if (!wrote)
            success = false;
    }

    // Closed even after a failed or stopped loop, and before finish, so IsDone means the
    // destination is no longer being written.
    if (!writer.Close())
        success = false;
    reader.Close();
    finish(success);
}

}  // namespace Pymo
