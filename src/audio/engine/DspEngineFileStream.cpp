/*
 * Lets the main thread replace or close a sample's stream while the render thread may be reading
 * it, without a lock. Load prepares a stream privately and publishes it through mpAudioStream as
 * its last step. GetFrames raises mReading before it fetches that pointer; Dispose takes the
 * pointer away first and then waits for the flag to fall. The flag stands for a single reader, so
 * GetFrames must not run on two threads at once.
 */
#include "audio/engine/DspEngineFileStream.h"

#include <cstring>
#include <memory>

#include "pymo/ThreadAudioStream.h"

namespace {

// A processor hint for busy waiting. On other architectures it does nothing and the loop still
// works.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

}  // namespace

DspEngineFileStream::~DspEngineFileStream() { Dispose(); }

int DspEngineFileStream::GetNumFrames() const { return static_cast<int>(mDuration.load(std::memory_order_relaxed)); }

int DspEngineFileStream::GetNumChannels() const { return mChannels.load(std::memory_order_relaxed); }

int DspEngineFileStream::GetFrames(float** out, int start, int frames, bool reverse) {
    // Sequentially consistent with Dispose's exchange: either Dispose sees this
    // read and waits for it, or this read sees the stream already gone.
    mReading.store(true, std::memory_order_seq_cst);
    Pymo::ThreadAudioStream* const stream = mpAudioStream.load(std::memory_order_seq_cst);
    int result = 0;
    if (stream != nullptr) {
        result = stream->Read(out, static_cast<unsigned long long>(static_cast<long long>(start)),
                              static_cast<unsigned long long>(static_cast<long long>(frames)), reverse)
                     ? 1
                     : 0;
    } else if (frames > 0) {
        std::memset(out[0], 0, sizeof(float) * static_cast<unsigned>(frames));
        std::memset(out[1], 0, sizeof(float) * static_cast<unsigned>(frames));
    }
    // Release order makes the whole read complete before Dispose can see the flag down and close
    // the stream.
    mReading.store(false, std::memory_order_release);
    return result;
}

bool DspEngineFileStream::Load(char const* path, bool async, bool small, bool noHot) {
    Dispose();
    auto stream = std::make_unique<Pymo::ThreadAudioStream>();
    stream->SetMaxFrames(2048);
    // The old stream is already gone by now, so a failed open leaves the slot silent.
    if (!stream->Open(path, async, small, noHot))
        return false;
    mDuration.store(stream->DurationFrames(), std::memory_order_relaxed);
    mChannels.store(stream->NumChannels(), std::memory_order_relaxed);
    // The raw pointer owns the stream from here until Dispose wraps it in a unique_ptr again.
    mpAudioStream.store(stream.release(), std::memory_order_seq_cst);
    return true;
}

void DspEngineFileStream::Dispose() {
    std::unique_ptr<Pymo::ThreadAudioStream> stream(mpAudioStream.exchange(nullptr, std::memory_order_seq_cst));
    if (stream == nullptr)
        return;
    mDuration.store(0, std::memory_order_relaxed);
    mChannels.store(0, std::memory_order_relaxed);
    // A read that took the stream before the exchange lasts one block at most.
    while (mReading.load(std::memory_order_seq_cst))
        SpinPause();
    stream->Close();
}

void DspEngineFileStream::PreloadFrame(std::uint64_t frame, bool reverse) {
    // mReading is not raised here, so this must not overlap Dispose on another thread.
    if (Pymo::ThreadAudioStream* stream = mpAudioStream.load(std::memory_order_acquire))
        stream->PreloadFrame(frame, reverse);
}
