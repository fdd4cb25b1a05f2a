/*
 * Reduces a song to a row of peak bytes while it is being decoded. SetDuration sizes and publishes
 * a zeroed buffer; Process then filters each chunk, tracks the largest magnitude and lets PutByte
 * store a byte for each full group of frames. Position, peak and filter state carry over between
 * calls, so chunks may have any length but must come in order. Readers on other threads reach the
 * bytes through the published pointer, and Save and Load move them to and from disk.
 */
#include "audio/analysis/WaveformDataCollect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "platform/files/AtomicWrite.h"
#include "tessel/tk/FilterDesign.h"

WaveformDataCollect::WaveformDataCollect() : mpFilter(std::make_unique<WaveformDataCollectFilter>()) {
    mpFilter->mFilter.Initialize();
    // The coefficients are worked out for 44100 Hz; audio at another rate would move the 120 Hz
    // cutoff in proportion.
    Orbel::Tessel::TK::Filter::MakeRBJLowPass(mpFilter->b, mpFilter->a, 1.0f, 120.0f, 0.7f, 44100.0f);
    mpFilter->mFilter.SetCoeffsZ(mpFilter->b[0], mpFilter->b[1], mpFilter->b[2], mpFilter->a[0], mpFilter->a[1]);
}

WaveformDataCollect::~WaveformDataCollect() {
    Release();
    mpFilter->mFilter.Deinitialize();
}

void WaveformDataCollect::Release() {
    // Withdrawn before it goes, so a reader that asks afterwards finds none.
    mpBuffer.store(nullptr, std::memory_order_release);
    mWaveformBufferSize.store(0, std::memory_order_relaxed);
    mStorage.reset();
}

void WaveformDataCollect::SetDuration(unsigned long long frames) {
    Release();
    mAccumulatePosition = 0;
    mAccumulatorValue = 0.0f;
    mWaveformAccumulatorByte = 0;
    mPosition = 0;
    mDuration = 0;
    // Clears the filter's memory, so the end of the previous song does not ring into the first
    // byte of this one.
    mpFilter->mFilter.Reset();
    if (frames == 0)
        return;
    // Rounds up: 1000 frames need 3 bytes, two for full groups of 440 and one for the last 120
    // frames.
    unsigned long long const length = (frames + kFramesPerByte - 1) / kFramesPerByte;
    // An int holds the length of any song under about 30 years.
    if (length > static_cast<unsigned long long>(INT32_MAX))
        return;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[length]());
    if (!bytes)
        return;
    mDuration = frames;
    mStorage = std::move(bytes);
    mWaveformBufferSize.store(static_cast<int>(length), std::memory_order_relaxed);
    // Stored last, with release: a reader that gets this pointer through an acquire load also sees
    // the size and the zeroed bytes.
    mpBuffer.store(mStorage.get(), std::memory_order_release);
}

void WaveformDataCollect::PutByte(float peak) {
    unsigned char* const bytes = mStorage.get();
    // Frames past the announced duration, or without a buffer, still advance the index but store
    // nothing.
    if (bytes != nullptr && mWaveformAccumulatorByte < mWaveformBufferSize.load(std::memory_order_relaxed)) {
        // A peak of 0.5 gives 127 (127.5 rounded down); full scale and anything louder give 255.
        auto const value = static_cast<unsigned char>(std::floor(std::min(static_cast<double>(peak), 1.0) * 255.0));
        std::atomic_ref<unsigned char>(bytes[mWaveformAccumulatorByte]).store(value, std::memory_order_relaxed);
    }
    mWaveformAccumulatorByte += 1;
}

void WaveformDataCollect::Process(float const** channels, unsigned long long n) {
    float const* in = channels[0];
    float filtered[512];
    for (unsigned long long done = 0; done < n;) {
        int const piece = static_cast<int>(std::min<unsigned long long>(n - done, 512));
        if (mpFilter->mFilter.IsInitialized())
            mpFilter->mFilter.Process(in + done, filtered, piece);
        else
            std::memset(filtered, 0, sizeof filtered);  // no memory for the filter state: a flat line
        for (int i = 0; i < piece; ++i) {
            // std::max keeps its first argument when the comparison fails, so a NaN sample leaves
            // the peak as it was.
            mAccumulatorValue = std::max(mAccumulatorValue, std::fabs(filtered[i]));
            if (++mAccumulatePosition == static_cast<unsigned long long>(mFramesPerByte)) {
                PutByte(mAccumulatorValue);
                mAccumulatorValue = 0.0f;
                mAccumulatePosition = 0;
            }
        }
        done += static_cast<unsigned long long>(piece);
    }
    mPosition += n;
    // Writes the last, shorter group. The chunks must add up to exactly the duration for this to
    // happen: of 1000 frames, the third byte comes from here.
    if (mPosition == mDuration && mAccumulatePosition > 0) {
        PutByte(mAccumulatorValue);
        mAccumulatorValue = 0.0f;
        mAccumulatePosition = 0;
    }
}

bool WaveformDataCollect::GetBuffer(int& size, unsigned char*& bytes) {
    bytes = mpBuffer.load(std::memory_order_acquire);
    size = mWaveformBufferSize.load(std::memory_order_relaxed);
    return size != 0 && bytes != nullptr;
}

bool WaveformDataCollect::CopyBuffer(std::vector<std::uint8_t>& out) const {
    unsigned char* const bytes = mpBuffer.load(std::memory_order_acquire);
    int const size = mWaveformBufferSize.load(std::memory_order_relaxed);
    if (bytes == nullptr || size == 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        out[static_cast<std::size_t>(i)] = std::atomic_ref<unsigned char>(bytes[i]).load(std::memory_order_relaxed);
    return true;
}

bool WaveformDataCollect::Save(char const* path) {
    std::vector<std::uint8_t> bytes;
    CopyBuffer(bytes);
    std::error_code error;
    return platform::files::WriteFileAtomically(path, std::span<std::uint8_t const>(bytes), error);
}

// Call SetDuration first, because the number of bytes expected comes from the buffer and not from
// the file. A shorter file gives false, with the bytes it did hold already in the buffer; bytes
// beyond the expected size are ignored.
bool WaveformDataCollect::Load(char const* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    unsigned char* const bytes = mStorage.get();
    std::size_t const size = static_cast<std::size_t>(mWaveformBufferSize.load(std::memory_order_relaxed));
    std::size_t const got = size > 0 ? std::fread(bytes, 1, size, file) : 0;
    std::fclose(file);
    return got == size;
}
