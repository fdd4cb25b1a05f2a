/*
 * Passes audio from a render thread to a file-writing thread through a ring of buffers without a
 * lock around the samples. Write fills the current buffer and raises mFilledBuffers; the writer
 * thread saves it and raises mWrittenBuffers, which frees it again. Both counts only grow during a
 * recording, and the slot is the count modulo kRingBuffers. Open waits for the thread to open its
 * file; Close makes it drain the ring, save the last partial buffer and end. The render thread
 * must have stopped calling Write before Close.
 */
#include "pymo/writer/ThreadAudioStreamWriter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "pymo/writer/AudioEAFWriter.h"
#include "pymo/writer/AudioWAVWriter.h"

namespace Pymo {

namespace {

// Needs at least one character before the extension and matches lower case only; "a.WAV" goes to
// AudioEAFWriter.
bool EndsWithWav(std::string const& path) { return path.size() >= 5 && path.compare(path.size() - 4, 4, ".wav") == 0; }

}  // namespace

ThreadAudioStreamWriter::ThreadAudioStreamWriter() = default;

ThreadAudioStreamWriter::~ThreadAudioStreamWriter() {
    Close();
    mWriterThread.Stop();
}

bool ThreadAudioStreamWriter::Open(const char* path) {
    if (mOpened.load(std::memory_order_acquire))
        Close();
    // A thread that failed to open its file has ended by itself; join it.
    mWriterThread.Stop();
    mOpened.store(false);
    mFailed.store(false);
    mWrittenFrames.store(0, std::memory_order_relaxed);
    mDroppedFrames.store(0, std::memory_order_relaxed);
    mWriteErrors.store(false);
    mFilePath = path;
    mWriterThread.Start(this);
    while (!mOpened.load(std::memory_order_acquire) && !mFailed.load(std::memory_order_acquire)) {
        // A thread that is not running can set neither flag, so waiting on would not end.
        if (!mWriterThread.IsRunning())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (mOpened.load(std::memory_order_acquire))
        return true;
    mWriterThread.Stop();  // it has ended by itself; leave no thread behind
    return false;
}

void ThreadAudioStreamWriter::Close() {
    if (!mOpened.load(std::memory_order_acquire))
        return;
    // The stop request comes before the signals: a thread woken without it would find
    // ShouldContinue still true and wait again.
    mWriterThread.RequestStop();
    mCondition.Signal();
    mCondition.Signal();
    mWriterThread.Stop();
    mOpened.store(false, std::memory_order_release);
}

void ThreadAudioStreamWriter::WriteFilledBuffers(AudioFileWriter& writer) {
    int written = mWrittenBuffers.load(std::memory_order_relaxed);
    // With 6 filled and 3 written, slots 3, 0 and 1 are saved in that order while Write fills slot
    // 2. The filled count is read anew on each pass, so a buffer completed during a slow write is
    // taken too.
    while (written < mFilledBuffers.load(std::memory_order_acquire)) {
        AudioBuffer& buffer = mRing[written % kRingBuffers];
        // After an error the buffer is still released, so the ring keeps moving and the render
        // thread does not run out of space for good.
        if (!writer.Write(buffer.mBuffers, static_cast<unsigned long long>(mRingFrames)))
            mWriteErrors.store(true, std::memory_order_relaxed);
        // Hands the buffer back to the render thread.
        mWrittenBuffers.store(++written, std::memory_order_release);
    }
}

void ThreadAudioStreamWriter::OnThreadRun() {
    std::unique_ptr<AudioFileWriter> writer;
    if (EndsWithWav(mFilePath))
        writer = std::make_unique<AudioWAVWriter>();
    else
        writer = std::make_unique<AudioEAFWriter>();
    if (!writer->Open(mFilePath.c_str())) {
        mFailed.store(true, std::memory_order_release);
        return;
    }

    // The counters and buffers are prepared before mOpened is released; until Write sees that flag
    // it returns without touching them.
    mFilledBuffers.store(0, std::memory_order_relaxed);
    mWrittenBuffers.store(0, std::memory_order_relaxed);
    mFillPosition.store(0, std::memory_order_relaxed);
    mRingFrames = kRingFrames;
    for (AudioBuffer& buffer : mRing) {
        if (!buffer.AllocateMaxFrames(mRingFrames)) {
            writer->Close();
            mFailed.store(true, std::memory_order_release);
            return;
        }
    }
    writer->SetMaxFrames(mRingFrames);
    mOpened.store(true, std::memory_order_release);

    WriteFilledBuffers(*writer);
    while (mWriterThread.ShouldContinue()) {
        mCondition.Wait();
        WriteFilledBuffers(*writer);
    }
    // Saves buffers completed after the last pass, or all waiting ones if the stop came before the
    // loop began. The partial buffer must come after them to keep the audio in order.
    WriteFilledBuffers(*writer);
    // Write has been detached before Close, so the last partial buffer is stable.
    int const partial = mFillPosition.load(std::memory_order_acquire);
    if (partial > 0) {
        // With the full buffers saved, the written count equals the filled count, so this is the
        // slot Write was filling.
        AudioBuffer& buffer = mRing[mWrittenBuffers.load(std::memory_order_relaxed) % kRingBuffers];
        if (!writer->Write(buffer.mBuffers, static_cast<unsigned long long>(partial)))
            mWriteErrors.store(true, std::memory_order_relaxed);
    }
    if (!writer->Close())
        mWriteErrors.store(true, std::memory_order_relaxed);
}

void ThreadAudioStreamWriter::Write(float** channels, unsigned long long frames) {
    if (!mOpened.load(std::memory_order_acquire))
        return;
    unsigned long long done = 0;
    while (done < frames) {
        int const filled = mFilledBuffers.load(std::memory_order_relaxed);
        int position = mFillPosition.load(std::memory_order_relaxed);
        // Checked only at the start of a buffer, since one already begun belongs to the render
        // thread until it is full. With 4 filled and 0 written the difference is 4, and the rest
        // of the block is dropped.
        if (position == 0 && filled - mWrittenBuffers.load(std::memory_order_acquire) >= kRingBuffers) {
            // Every buffer still waits for the file: drop rather than wait or overwrite.
            mDroppedFrames.store(mDroppedFrames.load(std::memory_order_relaxed) + (frames - done),
                                 std::memory_order_relaxed);
            return;
        }
        // A block may span two buffers: at position 176000, a block of 512 puts 400 frames here
        // and 112 into the next.
        int const take = static_cast<int>(std::min<unsigned long long>(frames - done, mRingFrames - position));
        AudioBuffer& buffer = mRing[filled % kRingBuffers];
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy(buffer.mBuffers[ch] + position, channels[ch] + done,
                        static_cast<std::size_t>(take) * sizeof(float));
        position += take;
        done += static_cast<unsigned long long>(take);
        mWrittenFrames.store(mWrittenFrames.load(std::memory_order_relaxed) + static_cast<unsigned long long>(take),
                             std::memory_order_relaxed);
        if (position == mRingFrames) {
            mFillPosition.store(0, std::memory_order_release);
            // This release pairs with the acquire in WriteFilledBuffers, so the copied samples are
            // visible before the buffer counts as filled.
            mFilledBuffers.store(filled + 1, std::memory_order_release);
            mCondition.Signal();
        } else {
            mFillPosition.store(position, std::memory_order_release);
        }
    }
}

// Counts frames copied into the ring, so it can run ahead of what the file holds.
unsigned long long ThreadAudioStreamWriter::GetWrittenFrames() const {
    return mWrittenFrames.load(std::memory_order_relaxed);
}

unsigned long long ThreadAudioStreamWriter::GetDroppedFrames() const {
    return mDroppedFrames.load(std::memory_order_relaxed);
}

bool ThreadAudioStreamWriter::HasWriteErrors() const { return mWriteErrors.load(std::memory_order_relaxed); }

}  // namespace Pymo
