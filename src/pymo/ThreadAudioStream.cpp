/*
 * Puts a block cache and its file behind a loader thread. Open starts the loader, which opens the
 * file, binds the cache, fills the first blocks and then sets mOpened; from there it alternates
 * between CheckLoad and waiting for a signal. Reads and position requests reach the cache just
 * while mOpened is set. Close asks the loader to end, wakes it and joins it.
 */
#include "pymo/ThreadAudioStream.h"

#include <unistd.h>

#include <cstring>

namespace Pymo {

ThreadAudioStream::~ThreadAudioStream() {
    // Also while still opening: the loader must be gone before the file and cache are.
    if (mLoaderThread.IsRunning())
        Close();
}

bool ThreadAudioStream::Open(char const* path, bool async, bool small, bool noHot) {
    if (mLoaderThread.IsRunning())
        Close();  // a loader waiting for a signal would never see a bare stop
    mFilePath = path != nullptr ? path : "";
    mSmall = small;
    mNoHot = noHot;
    // Reset before the loader starts, or its own result could be overwritten.
    mOpened.store(false, std::memory_order_release);
    mFailed.store(false, std::memory_order_release);
    mLoaderThread.Start(this);
    if (!mLoaderThread.IsRunning()) {
        mFailed.store(true, std::memory_order_release);
        return false;
    }
    if (async)
        return true;
    for (;;) {
        if (mOpened.load(std::memory_order_acquire))
            return true;
        if (mFailed.load(std::memory_order_acquire))
            return false;
        usleep(5000);
    }
}

void ThreadAudioStream::OnThreadRun() {
    mFile.SetMaxFrames(mFileMaxFrames);
    if (!mFile.Open(mFilePath.c_str()) || !mStream.Bind(&mFile, &mCondition, mSmall, mNoHot)) {
        mFile.Close();
        mOpened.store(false, std::memory_order_release);
        mFailed.store(true, std::memory_order_release);
        return;
    }
    // Relaxed is enough: the release store of mOpened below publishes both to whoever acquires it.
    mDuration.store(mFile.DurationFrames(), std::memory_order_relaxed);
    mChannels.store(mFile.NumChannels(), std::memory_order_relaxed);
    // Runs before mOpened is set, so the first reads find their blocks.
    mStream.CheckLoad();
    mOpened.store(true, std::memory_order_release);
    for (;;) {
        mStream.CheckLoad();
        // Tested between loading and waiting, so a stop asked for during a load is seen without
        // another wake.
        if (!mLoaderThread.ShouldContinue())
            break;
        mCondition.Wait();
    }
    mFile.Close();
    mOpened.store(false, std::memory_order_release);
}

void ThreadAudioStream::Close() {
    // The request comes before the signal, so the woken loader finds it. The signal is sticky and
    // is not lost if the loader is still busy.
    mLoaderThread.RequestStop();
    mCondition.Signal();
    mCondition.Signal();
    mLoaderThread.Stop();
}

void ThreadAudioStream::SetMaxFrames(int frames) { mFileMaxFrames = frames; }

bool ThreadAudioStream::Read(float** out, unsigned long long start, unsigned long long frames, bool reverse) {
    if (!mOpened.load(std::memory_order_acquire)) {
        std::memset(out[0], 0, static_cast<std::size_t>(frames) * sizeof(float));
        std::memset(out[1], 0, static_cast<std::size_t>(frames) * sizeof(float));
        return false;
    }
    return mStream.Read(out, start, frames, reverse);
}

unsigned long long ThreadAudioStream::DurationFrames() { return mDuration.load(std::memory_order_relaxed); }

int ThreadAudioStream::NumChannels() { return mChannels.load(std::memory_order_relaxed); }

void ThreadAudioStream::PreloadFrame(unsigned long long frame, bool reverse) {
    // A request made before the file is open is dropped, not kept for later.
    if (mOpened.load(std::memory_order_acquire))
        mStream.PreloadFrame(frame, reverse);
}

void ThreadAudioStream::SetHotPosition(unsigned long long frame, int slot) {
    if (mOpened.load(std::memory_order_acquire))
        mStream.SetHotPosition(frame, slot);
}

void ThreadAudioStream::UnsetHotPosition(int slot) {
    if (mOpened.load(std::memory_order_acquire))
        mStream.UnsetHotPosition(slot);
}

}  // namespace Pymo
