#pragma once
// A file streamed through a block cache that its own loader thread fills:
// decks use large blocks with hot positions, sampler slots small ones.

#include <atomic>
#include <string>

#include "pymo/AudioFile.h"
#include "pymo/AudioSource.h"
#include "pymo/AudioStream.h"
#include "pymo/Thread.h"
#include "pymo/ThreadCondition.h"

namespace Pymo {

class ThreadAudioStream : public AudioSource, public ThreadDelegate {
public:
    ThreadAudioStream() = default;
    ~ThreadAudioStream() override;
    ThreadAudioStream(ThreadAudioStream const&) = delete;
    ThreadAudioStream& operator=(ThreadAudioStream const&) = delete;

    // Render thread: never blocks; false (all zeros) past the end or before the file is open.
    bool Read(float** out, unsigned long long start, unsigned long long frames, bool reverse) override;
    unsigned long long DurationFrames() override;
    int NumChannels() override;

    // Main thread. Synchronous (async false): returns once blocks 0 and 1 are
    // cached (true) or the file failed to open or the loader could not start (false).
    virtual bool Open(char const* path, bool async, bool small, bool noHot);
    // Stops the loader, which closes the file.
    virtual void Close();
    // The reader's first scratch size, taken at the next Open.
    virtual void SetMaxFrames(int frames);
    virtual void PreloadFrame(unsigned long long frame, bool reverse);
    void OnThreadRun() override;

    // Slots 0..4 of a stream opened with noHot false.
    void SetHotPosition(unsigned long long frame, int slot);
    void UnsetHotPosition(int slot);

    std::atomic<int> mChannels{0};
    std::atomic<unsigned long long> mDuration{0};
    std::string mFilePath;
    int mFileMaxFrames = 0;
    std::atomic<bool> mOpened{false};
    Thread mLoaderThread;
    ThreadCondition mCondition;
    std::atomic<bool> mFailed{false};
    AudioFile mFile;
    AudioStream mStream;
    bool mSmall = false;
    bool mNoHot = false;
};

}  // namespace Pymo
