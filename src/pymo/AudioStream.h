#pragma once
// The block cache of a stream: the render thread reads it without waiting,
// the loader thread fills it from the file, ahead in the play direction.

#include <array>
#include <atomic>
#include <vector>

#include "pymo/StreamBuffer.h"

namespace Pymo {

class AudioFile;
class ThreadCondition;

class AudioStream {
public:
    static constexpr int kLargeBlockFrames = 40960;
    static constexpr int kSmallBlockFrames = 5120;
    static constexpr int kLargeBuffers = 5;
    static constexpr int kSmallBuffers = 3;
    static constexpr int kHotSlots = 5;

    AudioStream() = default;
    virtual ~AudioStream() = default;
    AudioStream(AudioStream const&) = delete;
    AudioStream& operator=(AudioStream const&) = delete;

    // Loader thread. False when the file has more blocks than an int counts,
    // or memory runs out.
    virtual bool Bind(AudioFile* file, ThreadCondition* condition, bool small, bool noHot);
    // Render thread: cached frames, zeros for the rest; false (all zeros) when
    // the range passes the end.
    virtual bool Read(float** out, unsigned long long start, unsigned long long frames, bool reverse);
    virtual unsigned long long DurationFrames();
    virtual int NumChannels();

    // Main thread.
    void PreloadFrame(unsigned long long frame, bool reverse);
    void SetHotPosition(unsigned long long frame, int slot);
    void UnsetHotPosition(int slot);

    // Loader thread.
    bool CheckLoad();
    bool HadToReadBlock(int block);
    void LoadHotPositions();

    AudioFile* mpFile = nullptr;
    std::vector<StreamBuffer> mStreamBuffers;
    std::atomic<int> mWantedBlock{-1};
    int mCurrentBlock = -1;
    std::atomic<bool> mWantedReverse{false};
    bool mCurrentReverse = false;
    int mBlockFrames = 0;
    int mLastHitBuffer = 0;
    int mBlockCount = 0;
    std::atomic<ThreadCondition*> mpCondition{nullptr};
    std::atomic<int> mSignalledBlock{-1};
    std::atomic<bool> mSignalledReverse{true};
    unsigned long long mDuration = 0;
    std::array<std::atomic<int>, kHotSlots> mHotBlocks{};
    int mHotSlotCount = 0;
    std::atomic<bool> mHotChanged{false};

private:
    void Want(unsigned long long position, bool reverse);
    int ChooseVictim() const;
    void Load(StreamBuffer& buffer, int block);
};

}  // namespace Pymo
