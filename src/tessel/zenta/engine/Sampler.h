#pragma once
// Short samples in a fixed number of slots, each played once or looped at its
// own speed and volume, and the metronome that counts four beats in before a
// sample recording.

#include <atomic>
#include <vector>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/zenta/engine/Streamer.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

class Sampler {
public:
    enum State : int { kPlayingOnce = 0, kPlayingLooped = 1, kStopping = 2, kStopped = 3 };

    // The main thread writes stream, speed and volume without the engine lock.
    struct Slot {
        std::atomic<Streamer*> stream{nullptr};
        std::atomic<int> state{kStopped};
        int position = 0;
        float fraction = 0.0f;
        std::atomic<float> speed{1.0f};
        std::atomic<float> volume{1.0f};
    };

    // The fastest a slot plays; slower and faster speeds are held to 0..2.
    static constexpr float kMaxSpeed = 2.0f;

    Sampler() = default;
    ~Sampler();
    Sampler(Sampler const&) = delete;
    Sampler& operator=(Sampler const&) = delete;

    void Initialize(unsigned slots);
    void SetSampleRate(float hz) { mSampleRate = hz; }
    void SetMaxBufferSize(int n);
    void Deinitialize();

    // Slot indices are not checked. Streams are not owned.
    void LoadSample(unsigned slot, Streamer* stream);
    void Play(unsigned slot);
    void PlayLooped(unsigned slot);
    void Stop(unsigned slot);
    bool IsPlaying(unsigned slot) const;
    void SampleVolume(unsigned slot, float dB);
    void SampleSpeed(unsigned slot, float ratio);
    void MasterVolume(float dB);
    unsigned NumSlots() const { return static_cast<unsigned>(mSlots.size()); }

    void LoadMetronomeSample(Streamer* click) { mpMetronomeStreamer = click; }
    void SetMetronomeBPM(float bpm) { mMetronomeBPM.store(bpm, std::memory_order_relaxed); }
    void MetronomeStart();
    void MetronomeStop() { mMetronomeOn.store(false, std::memory_order_relaxed); }
    bool IsRecordStarted() const;
    bool IsBeatLedOn() const;

    // out[0], out[1]: n frames, n a multiple of 4 and at most the size given to
    // SetMaxBufferSize. Process overwrites, ProcessAdd mixes in.
    void Process(float** out, int n);
    void ProcessAdd(float** out, int n);

    bool mInitialized = false;
    int mMaxBufferSize = 0;
    float mSampleRate = 0.0f;
    TK::AlignedBuffer<float> mBuffer[2];
    TK::AlignedBuffer<float> mStreamBuffer[2];
    std::atomic<bool> mMetronomeOn{false};
    std::atomic<int> mMetronomeIntroSamples{0};
    std::atomic<int> mMetronomePeriodSamples{0};
    std::atomic<int> mMetronomeSamples{0};
    std::atomic<float> mMetronomeBPM{120.0f};
    Streamer* mpMetronomeStreamer = nullptr;
    std::vector<Slot> mSlots;
    std::atomic<float> mMasterGain{1.0f};

private:
    // A sounding slot during one block.
    struct Voice {
        Slot* slot = nullptr;
        Streamer* stream = nullptr;
        int last = 0;  // the stream's last frame
        float speed = 1.0f;
        int position = 0;
        float fraction = 0.0f;
        int start = 0;  // the read window
        int count = 0;
    };

    void AllocateSteps();
    // Steps the play positions of voices [first, first + 4 G) side by side.
    static constexpr int kMaxStepGroups = 3;
    template <int G>
    void StepVoices(int first, int voices, int* index, float* fraction, int n);
    void RenderVoice(Voice const& v, int const* index, float const* fraction, int stride, float** out, int n);
    void RenderMetronome(float** out, int n);

    // Frames a read window holds between its leading and trailing zeros.
    int mWindowCapacity = 0;
    // Per frame and voice: where in the window it reads, and between which frames.
    std::vector<Voice> mVoices;
    TK::AlignedBuffer<int> mIndex;
    TK::AlignedBuffer<float> mFraction;
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
