#pragma once
// Recorder fed block by block from the audio render thread; a thread of its
// own writes the file through a ring of four 4-second buffers.
//
// Write never blocks: when all four buffers still wait for the file, the
// frames that find no free buffer are dropped and counted.

#include <atomic>
#include <cstdint>
#include <string>

#include "pymo/AudioBuffer.h"
#include "pymo/Thread.h"
#include "pymo/ThreadCondition.h"

namespace Pymo {

class ThreadAudioStreamWriter : public ThreadDelegate {
public:
    static constexpr int kRingBuffers = 4;
    static constexpr int kRingFrames = 176400;

    ThreadAudioStreamWriter();
    ~ThreadAudioStreamWriter() override;
    ThreadAudioStreamWriter(ThreadAudioStreamWriter const&) = delete;
    ThreadAudioStreamWriter& operator=(ThreadAudioStreamWriter const&) = delete;

    void OnThreadRun() override;

    // Main thread: starts the writer thread and returns once it has opened the
    // file (true) or failed to (false). A path ending in ".wav" gets the plain
    // WAV writer, any other the WAVE/M4A writer.
    bool Open(const char* path);
    // Main thread: the writer thread writes what is left in the ring, closes
    // the file and ends; returns when it has.
    void Close();
    // Render thread: copies the frames into the ring and never waits.
    void Write(float** channels, unsigned long long frames);
    // Frames taken by Write since Open.
    unsigned long long GetWrittenFrames() const;
    // Frames Write dropped since Open because the ring was full.
    unsigned long long GetDroppedFrames() const;
    // A write or the closing of the file failed since Open (the frames before
    // stay in the file).
    bool HasWriteErrors() const;

private:
    void WriteFilledBuffers(class AudioFileWriter& writer);

    std::string mFilePath;
    Thread mWriterThread;
    std::atomic<bool> mOpened{false};
    std::atomic<bool> mFailed{false};
    ThreadCondition mCondition;
    std::atomic<int> mFilledBuffers{0};
    std::atomic<int> mWrittenBuffers{0};
    AudioBuffer mRing[kRingBuffers];
    int mRingFrames = kRingFrames;
    std::atomic<int> mFillPosition{0};
    std::atomic<unsigned long long> mWrittenFrames{0};
    std::atomic<unsigned long long> mDroppedFrames{0};
    std::atomic<bool> mWriteErrors{false};
};

}  // namespace Pymo
