#pragma once
// The overview of a song drawn by the waveform views: one byte per 440 frames,
// the peak of the 120 Hz low-passed left channel. Also reads and writes the
// waveform file (the bytes as they stand, nothing else).
//
// One thread collects (the analysis thread, or the owner before it shares the
// object); others may read the bytes meanwhile. The buffer is published only
// once zeroed, and every byte is stored and loaded atomically, so a reader
// sees either 0 or the finished byte. SetDuration and Load must not run while
// another thread reads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "tessel/tk/Filters.h"

class WaveformDataCollectFilter {
public:
    Orbel::Tessel::TK::Filter::FilterOrder2_NEON mFilter;
    float b[3] = {0.0f, 0.0f, 0.0f};
    float a[2] = {0.0f, 0.0f};
};

class WaveformDataCollect {
public:
    static constexpr int kFramesPerByte = 440;

    WaveformDataCollect();
    virtual ~WaveformDataCollect();
    WaveformDataCollect(WaveformDataCollect const&) = delete;
    WaveformDataCollect& operator=(WaveformDataCollect const&) = delete;

    // Drops the bytes and starts over for a song of that many frames (zeroed bytes).
    void SetDuration(unsigned long long frames);
    // Channel 0 only.
    void Process(float const** channels, unsigned long long n);
    // The whole buffer, however much is collected; false while there is none.
    // Bytes still being collected must be read through CopyBuffer.
    bool GetBuffer(int& size, unsigned char*& bytes);
    // Any thread: a copy of the bytes as far as they are collected (the rest 0).
    bool CopyBuffer(std::vector<std::uint8_t>& out) const;
    bool Save(char const* path);
    bool Load(char const* path);

    unsigned long long mDuration = 0;
    unsigned long long mAccumulatePosition = 0;
    unsigned long long mPosition = 0;
    std::atomic<unsigned char*> mpBuffer{nullptr};
    float mAccumulatorValue = 0.0f;
    std::atomic<int> mWaveformBufferSize{0};
    int mFramesPerByte = kFramesPerByte;
    int mWaveformAccumulatorByte = 0;
    std::unique_ptr<WaveformDataCollectFilter> mpFilter;

private:
    void PutByte(float peak);
    void Release();
    std::unique_ptr<unsigned char[]> mStorage;
};
