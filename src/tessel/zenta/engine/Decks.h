#pragma once
// The whole mixing engine as the audio host sees it: both decks, the sampler,
// the crossfader with its cut filter, the three output modes with the
// headphone cue, and the main and headphone level stages.

#include <atomic>

#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/Filters.h"
#include "tessel/zenta/engine/Deck.h"
#include "tessel/zenta/engine/LevelAdjustNimbo.h"
#include "tessel/zenta/engine/Sampler.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

class Decks {
public:
    enum DeckID : int { kDeckA = 0, kDeckB = 1 };
    // The device's left and right channels.
    enum OutputMode : int {
        kOutputMasterAndCue = 0,  // left: mono master; right: mono headphone cue
        kOutputStereo = 1,        // stereo master on both
        kOutputDeckSplit = 2      // left: deck A in mono; right: deck B in mono
    };
    // Mode 0: anything but 0 puts the sampler on the cue instead of the master.
    // Mode 2: 0 in stereo on both sides, 1 in mono on deck A's, 2 on deck B's.
    enum SamplerSend : int { kSamplerSendOff = 0, kSamplerSendSideA = 1, kSamplerSendSideB = 2 };
    enum CrossfadeCurve : int { kCurveLinear = 0, kCurveSharp = 1, kCurveSmooth = 2 };
    enum CutType : int { kCutOff = 0, kCutLowPass = 1, kCutHighPass = 2 };

    static constexpr int kNumCutStages = 4;

    Decks();
    ~Decks();
    Decks(Decks const&) = delete;
    Decks& operator=(Decks const&) = delete;

    void Initialize(unsigned slots);
    void SetSampleRate(float hz);
    void SetMaxBufferSize(int n);
    void Deinitialize();

    Deck& AccessDeck(DeckID id) { return mDecks[id == kDeckB ? 1 : 0]; }
    Sampler& AccessSampler() { return mSampler; }

    // Under the engine lock: each rewrites several values a block reads.
    void SetCrossfade(float x);
    void SetCrossfadeCurve(CrossfadeCurve c);
    void SetCrossFadeCut(CutType t);
    void UpdateCrossfade();
    void SetOutputMode(OutputMode m);
    void Sync(DeckID id);

    // Single values, without the lock.
    void SetDeckHeadphoneSend(DeckID id, bool on);
    void SetSamplerHeadphoneSend(SamplerSend s) { mSamplerHeadphoneSend.store(s, std::memory_order_relaxed); }
    void AdjustMainLevel(float dB) { mLevelAdjustMain.Level(dB); }
    void AdjustHeadphonesLevel(float dB) { mLevelAdjustHP.Level(dB); }
    float GetMainLevel() const { return mLevelAdjustMain.GetPeak(); }
    float GetHeadphonesLevel() const { return mLevelAdjustHP.GetPeak(); }
    float GetDecksBeatDrift() const { return mDecksBeatDrift.load(std::memory_order_relaxed); }

    // io[0], io[1]: device output left and right; io[2], io[3]: the recording
    // pair, the mix before the main level. n a multiple of 4, at most the size
    // given to SetMaxBufferSize.
    void Process(float** io, int n);

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    Deck mDecks[2];
    Sampler mSampler;
    float mCrossfade = 0.5f;
    float mCrossfadeFactors[2] = {0.5f, 0.5f};
    int mCutType = kCutOff;
    int mCrossfadeCurve = kCurveLinear;
    std::atomic<bool> mDeckHeadphoneSend[2] = {false, false};
    std::atomic<int> mSamplerHeadphoneSend{kSamplerSendOff};
    int mOutputMode = kOutputStereo;
    TK::AlignedBuffer<float> mBuffers[6];
    std::atomic<float> mDecksBeatDrift{0.0f};
    LevelAdjustNimbo::Module mLevelAdjustMain;
    LevelAdjustNimbo::Module mLevelAdjustHP;
    TK::Filter::FilterOrder2_NEON mCutFilter[2][kNumCutStages];
    int mCutSide = 0;  // 0 none, 1 deck A, 2 deck B

private:
    void ResetCutFilters();
    void Cut(float* const* pair, int n);
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
