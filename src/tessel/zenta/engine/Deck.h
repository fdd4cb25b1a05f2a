#pragma once
// One turntable voice: variable-speed playback of a Streamer with four-point
// interpolation, DC blocking, the effect section, pickup gain and a peak
// meter, plus the beat bookkeeping (nearest beat, loops, phase sync).

#include <atomic>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/Filters.h"
#include "tessel/tk/LinearInterpCurve.h"
#include "tessel/zenta/engine/DetectedBeats.h"
#include "tessel/zenta/engine/FXSection.h"
#include "tessel/zenta/engine/Streamer.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

class Deck {
public:
    // 0 no loop; 1..8 a loop of 16, 8, 4, 2, 1, 1/2, 1/4, 1/8 beats.
    enum LoopMode : int {
        kLoopOff = 0,
        kLoop16 = 1,
        kLoop8 = 2,
        kLoop4 = 3,
        kLoop2 = 4,
        kLoop1 = 5,
        kLoop1_2 = 6,
        kLoop1_4 = 7,
        kLoop1_8 = 8
    };

    Deck();
    ~Deck();
    Deck(Deck const&) = delete;
    Deck& operator=(Deck const&) = delete;

    void Initialize();
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Deinitialize();

    // Song and grid are not owned. A song of no frames plays as no song.
    void LoadSong(Streamer* song);
    void SetBeats(DetectedBeats const* beats);
    void SetDetectedBPM(float bpm) { mDetectedBPM.store(bpm, std::memory_order_relaxed); }
    void SetPitchSliderValue(float ratio) { mPitchRatio.store(ratio, std::memory_order_relaxed); }
    float GetPitchSliderValue() const { return mPitchRatio.load(std::memory_order_relaxed); }
    void SetPlatterSpeed(float ratio) { mSpeed.store(ratio, std::memory_order_relaxed); }
    void SetVolume(float dB);
    void Mute(bool on) { mMute.store(on, std::memory_order_relaxed); }

    int GetFrame() const { return mFrameI.load(std::memory_order_relaxed); }
    void SetFrame(int frame);
    int GetFrameOfNearestBeat() const;
    void JumpToNearestBeat();
    void MakeLoop(LoopMode mode);
    bool GetLoopFrames(int& start, int& end, int& end16) const;

    float GetNominalBPM() const;
    void SyncTo(float bpm);
    void SyncTo(Deck const& other);
    float GetInterBeatPos() const;
    float GetMeasurePos() const;

    FXSection& AccessFXSection() { return mFX; }
    float GetMeterValue() const { return mMeter.load(std::memory_order_relaxed); }

    // out[0], out[1]: n frames, n a multiple of 4 and at most the size given to
    // SetMaxBufferSize.
    void Process(float** out, int n);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    Streamer* mpStreamer = nullptr;
    DetectedBeats const* mpBeats = nullptr;
    int mIndexOfNearestBeat = 0;
    std::atomic<int> mFrameI{0};
    float mFrameF = 0.0f;
    int mStreamNumFrames = 0;
    std::atomic<float> mSpeed{0.0f};
    std::atomic<float> mDetectedBPM{120.0f};
    std::atomic<float> mPitchRatio{1.0f};
    int mLoopFrames[3] = {-1, -1, -1};
    int mLoopMode = kLoopOff;
    std::atomic<float> mVolumeFactor{1.0f};
    std::atomic<bool> mMute{false};
    TK::Filter::FilterOrder1_NEON mSpeedSmoother;
    TK::Filter::FilterOrder1_NEON mHP[2];
    FXSection mFX;
    TK::AlignedBuffer<float> mSpeedBuffer;
    TK::AlignedBuffer<float> mStreamBuffer[2];
    TK::LinearInterpCurve mPiezoSensFunc;
    TK::AlignedBuffer<float> mLevelBuffer;
    std::atomic<float> mMeter{0.0f};
    float mMeterReleaseCoeff = 0.0f;

private:
    struct Window {
        int start = 0;
        int end = -1;
    };

    // A grid whose list is empty or whose tempo is not a positive number is no grid.
    bool HasGrid() const;
    // The detected tempo when it is a positive number, else 0.
    float ValidDetectedBPM() const;
    int NearestBeat(int frame) const;
    int Beat(int index) const;
    float PositionWithoutGrid(int frame, float beats) const;
    void UpdateMeterRelease();
    // Fetches [start, end] (clamped into the song and into the window capacity)
    // behind the leading zero and sets the trailing zeros.
    Window Fetch(long long start, long long end, long long keepFrom, bool reverse);
    // The smoothed platter speed for each frame of the block.
    void SmoothSpeed(float platter, float* speed, int n);

    int mWindowCapacity = 0;
    // Per frame: first the whole frames stepped and the fraction reached, then
    // where in the window it reads and between which frames.
    TK::AlignedBuffer<int> mStepBuffer;
    TK::AlignedBuffer<float> mFractionBuffer;
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
