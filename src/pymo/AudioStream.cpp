/*
 * Keeps a few equally long blocks of the file in memory so that one thread can copy frames out
 * while another reads the file. Read copies what is held and, through Want, posts the block where
 * it stopped; CheckLoad picks that up on the loader, fetches it and its neighbour in the play
 * direction, then serves the hot positions. These requests cross between the threads in atomics,
 * and each buffer's state word guards its samples. Bind has to come first, because it sets the
 * block length and count the rest divides and checks by.
 */
#include "pymo/AudioStream.h"

#include <climits>
#include <cstring>

#include "pymo/AudioFile.h"
#include "pymo/ThreadCondition.h"

namespace Pymo {

bool AudioStream::Bind(AudioFile* file, ThreadCondition* condition, bool small, bool noHot) {
    mpFile = file;
    mHotSlotCount = noHot ? 0 : kHotSlots;
    for (auto& h : mHotBlocks)
        h.store(-1, std::memory_order_relaxed);
    mBlockFrames = small ? kSmallBlockFrames : kLargeBlockFrames;
    // Hot buffers come on top of the ordinary ones, so pinned blocks leave room for playback: 5 +
    // 5 = 10 for large blocks, 3 for small blocks with noHot.
    int const count = (small ? kSmallBuffers : kLargeBuffers) + mHotSlotCount;
    // A StreamBuffer can be neither copied nor moved, so the vector is built at full size and
    // taken over whole; resize would not compile.
    mStreamBuffers = std::vector<StreamBuffer>(static_cast<std::size_t>(count));
    for (auto& b : mStreamBuffers)
        if (!b.SetMaxFrames(mBlockFrames))
            return false;
    mpFile->SetMaxFrames(mBlockFrames);
    mWantedBlock.store(-1, std::memory_order_relaxed);
    mCurrentBlock = -1;
    mWantedReverse.store(false, std::memory_order_relaxed);
    mCurrentReverse = false;
    mDuration = mpFile->DurationFrames();
    // Rounded up so a short last block counts: 100000 frames in blocks of 40960 give 2 + 1 = 3.
    unsigned long long const blocks = mDuration / static_cast<unsigned long long>(mBlockFrames) +
                                      (mDuration % static_cast<unsigned long long>(mBlockFrames) != 0);
    if (blocks > static_cast<unsigned long long>(INT_MAX)) {
        mDuration = 0;
        mBlockCount = 0;
        return false;
    }
    mBlockCount = static_cast<int>(blocks);
    // This differs from mCurrentBlock (-1), so the first CheckLoad fetches blocks 0 and 1.
    mWantedBlock.store(0, std::memory_order_relaxed);
    // The loader is on its way to block 0 forward already: the first reads
    // there must not wake it again. A wake costs the render thread a system
    // call, and all the pads starting together made the worst piece.
    mSignalledBlock.store(0, std::memory_order_relaxed);
    mSignalledReverse.store(false, std::memory_order_relaxed);
    // Stored last, with release: a Want that sees the condition also sees the values set above.
    mpCondition.store(condition, std::memory_order_release);
    return true;
}

bool AudioStream::Read(float** out, unsigned long long start, unsigned long long frames, bool reverse) {
    // Cleared up front, so whatever the cache lacks is heard as silence.
    std::memset(out[0], 0, static_cast<std::size_t>(frames) * sizeof(float));
    std::memset(out[1], 0, static_cast<std::size_t>(frames) * sizeof(float));
    // The length is tested first so the subtraction cannot wrap, and start + frames is never
    // formed. With 1000 frames in the file and 256 asked for, 744 is the last start served.
    if (frames > mDuration || start > mDuration - frames)
        return false;

    unsigned long long position = start, remaining = frames;
    float* dst[2] = {out[0], out[1]};
    int const count = static_cast<int>(mStreamBuffers.size());
    if (count == 0)
        return true;
    // A later Bind may have made fewer buffers than the remembered index, such as 3 after 10.
    if (mLastHitBuffer >= count)
        mLastHitBuffer = 0;
    // Consecutive reads mostly stay in one block, so the last buffer hit usually spares the scan.
    mStreamBuffers[static_cast<std::size_t>(mLastHitBuffer)].CopyAndIncrement(dst, position, remaining);
    // Blocks lie in the buffers in no order, so the scan repeats until nothing more is copied. For
    // 512 frames from 40900 in large blocks, 60 come from block 0 and 452 from block 1.
    while (remaining > 0) {
        bool copied = false;
        for (int i = 0; i < count; ++i) {
            if (mStreamBuffers[static_cast<std::size_t>(i)].CopyAndIncrement(dst, position, remaining)) {
                mLastHitBuffer = i;
                copied = true;
            }
        }
        if (!copied)
            break;
    }
    // Position is now the first frame not served, or the one after the request. At the end of the
    // file its block can equal mBlockCount, which HadToReadBlock turns down.
    Want(position, reverse);
    return true;
}

void AudioStream::Want(unsigned long long position, bool reverse) {
    if (mBlockFrames == 0)
        return;  // not bound yet
    int const block = static_cast<int>(position / static_cast<unsigned long long>(mBlockFrames));
    mWantedBlock.store(block, std::memory_order_relaxed);
    mWantedReverse.store(reverse, std::memory_order_relaxed);
    ThreadCondition* condition = mpCondition.load(std::memory_order_acquire);
    // The request is stored each time, but the loader is woken just for a new block or direction:
    // reads of 512 frames in large blocks signal once in 80.
    if (condition != nullptr && (block != mSignalledBlock.load(std::memory_order_relaxed) ||
                                 reverse != mSignalledReverse.load(std::memory_order_relaxed))) {
        mSignalledBlock.store(block, std::memory_order_relaxed);
        mSignalledReverse.store(reverse, std::memory_order_relaxed);
        condition->Signal();
    }
}

unsigned long long AudioStream::DurationFrames() { return mDuration; }

int AudioStream::NumChannels() { return mpFile != nullptr ? mpFile->NumChannels() : 0; }

void AudioStream::PreloadFrame(unsigned long long frame, bool reverse) { Want(frame, reverse); }

void AudioStream::SetHotPosition(unsigned long long frame, int slot) {
    if (slot < 0 || slot >= mHotSlotCount || mBlockFrames == 0)
        return;
    unsigned long long const block = frame / static_cast<unsigned long long>(mBlockFrames);
    // INT_MAX is never below mBlockCount, so LoadHotPositions passes over a clamped position.
    mHotBlocks[static_cast<std::size_t>(slot)].store(block > INT_MAX ? INT_MAX : static_cast<int>(block),
                                                     std::memory_order_relaxed);
    // Raised after the slot is written, so the loader that takes the flag finds the new value.
    mHotChanged.store(true, std::memory_order_release);
}

void AudioStream::UnsetHotPosition(int slot) {
    if (slot < 0 || slot >= mHotSlotCount)
        return;
    // The buffer stays pinned until the loader's next LoadHotPositions.
    mHotBlocks[static_cast<std::size_t>(slot)].store(-1, std::memory_order_relaxed);
    mHotChanged.store(true, std::memory_order_release);
}

bool AudioStream::CheckLoad() {
    bool const reverse = mWantedReverse.load(std::memory_order_relaxed);
    if (reverse != mCurrentReverse)
        mCurrentReverse = reverse;
    bool read = false;
    int const wanted = mWantedBlock.load(std::memory_order_relaxed);
    if (wanted != mCurrentBlock) {
        // Set before loading, because ChooseVictim measures distance from it.
        mCurrentBlock = wanted;
        read = HadToReadBlock(wanted);
        // The call stands left of || so that it runs even when the first block was read. Wanting 7
        // fetches 7 and 8 forward, 7 and 6 in reverse.
        read = HadToReadBlock(mCurrentReverse ? wanted - 1 : wanted + 1) || read;
    }
    // Cleared before the work, so a change made meanwhile is seen next time.
    if (mHotChanged.exchange(false, std::memory_order_acquire))
        LoadHotPositions();
    return read;
}

// Picks the buffer to overwrite: an empty one at once, else the one least likely to be played
// soon, or -1 when all are hot.
int AudioStream::ChooseVictim() const {
    int victim = -1;
    long long farthest = -1;
    for (std::size_t i = 0; i < mStreamBuffers.size(); ++i) {
        StreamBuffer const& b = mStreamBuffers[i];
        if (b.mHot)
            continue;
        if (!b.Valid())
            return static_cast<int>(i);
        int const block = b.mBlockIndex.load(std::memory_order_relaxed);
        long long distance = block > mCurrentBlock ? block - mCurrentBlock : mCurrentBlock - block;
        bool const behind = mCurrentReverse ? block > mCurrentBlock : block < mCurrentBlock;
        // Blocks already played weigh tenfold: at block 10 going forward, block 8 scores 20 and
        // block 14 scores 4, so 8 goes.
        if (behind)
            distance *= 10;
        if (distance > farthest) {
            farthest = distance;
            victim = static_cast<int>(i);
        }
    }
    return victim;
}

void AudioStream::Load(StreamBuffer& buffer, int block) {
    // Must precede the stores below, which would otherwise change under a copy in progress.
    buffer.BeginRefill();
    unsigned long long const start =
        static_cast<unsigned long long>(block) * static_cast<unsigned long long>(mBlockFrames);
    buffer.mStartFrame.store(start, std::memory_order_relaxed);
    buffer.mBlockIndex.store(block, std::memory_order_relaxed);
    buffer.mFrames.store(mBlockFrames, std::memory_order_relaxed);
    // Samples are kept in file order whatever the play direction. After a failed read the buffer
    // stays invalid and is free for the next choice.
    bool const ok = mpFile->Read(buffer.mBuffer.mBuffers, start, static_cast<unsigned long long>(mBlockFrames), false);
    buffer.EndRefill(ok);
}

// True means a read was tried, not that it succeeded.
bool AudioStream::HadToReadBlock(int block) {
    if (block < 0 || block >= mBlockCount)
        return false;
    for (auto const& b : mStreamBuffers)
        if (b.Valid() && b.mBlockIndex.load(std::memory_order_relaxed) == block)
            return false;
    int const victim = ChooseVictim();
    if (victim < 0)
        return false;
    Load(mStreamBuffers[static_cast<std::size_t>(victim)], block);
    return true;
}

void AudioStream::LoadHotPositions() {
    for (int slot = 0; slot < mHotSlotCount; ++slot) {
        int const hot = mHotBlocks[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed);
        if (hot < 0 || hot >= mBlockCount)
            continue;
        bool held = false;
        for (auto& b : mStreamBuffers) {
            if (b.Valid() && b.mBlockIndex.load(std::memory_order_relaxed) == hot) {
                b.mHot = true;
                held = true;
            }
        }
        if (held)
            continue;
        int const victim = ChooseVictim();
        if (victim < 0)
            continue;
        StreamBuffer& b = mStreamBuffers[static_cast<std::size_t>(victim)];
        // Pinned before loading, so a later slot in this loop cannot choose the same buffer.
        b.mHot = true;
        Load(b, hot);
    }
    // Unpins what no slot names any more; the samples stay usable. A block named by two slots
    // stays pinned until both have left it.
    for (auto& b : mStreamBuffers) {
        if (!b.mHot)
            continue;
        int const block = b.mBlockIndex.load(std::memory_order_relaxed);
        bool listed = false;
        for (int slot = 0; slot < mHotSlotCount; ++slot)
            listed = listed || mHotBlocks[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed) == block;
        if (!listed)
            b.mHot = false;
    }
}

}  // namespace Pymo
