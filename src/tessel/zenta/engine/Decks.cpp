/*
 * Renders both decks and the sampler into six private buffers, then mixes them into two device
 * channels and two recording channels as the output mode asks. UpdateCrossfade turns fader
 * position, curve and cut type into two gains, one set of filter coefficients and mCutSide, which
 * Process reads on its next block. Initialize sets up the parts and SetMaxBufferSize the buffers;
 * until both have run, Process puts out silence. In each mode the recording pair is taken ahead of
 * the level modules.
 */
#include "tessel/zenta/engine/Decks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

namespace {

constexpr float kCutQ = 1.2f;
// Lowest cutoff; adding the span below gives the highest, 20000 Hz, so a full fader move sweeps
// the whole range.
constexpr float kCutMinHz = 20.0f;
constexpr float kCutSpanHz = 19980.0f;

// n must not be negative, as the cast would turn it into a huge size; Process returns before
// calling this with such an n.
void Clear(float* p, int n) { std::memset(p, 0, sizeof(float) * static_cast<unsigned>(n)); }

}  // namespace

Decks::Decks() = default;

Decks::~Decks() {
    if (mInitialized)
        Deinitialize();
}

void Decks::Initialize(unsigned slots) {
    for (auto& deck : mDecks)
        deck.Initialize();
    mSampler.Initialize(slots);
    for (auto& channel : mCutFilter)
        for (auto& stage : channel)
            stage.Initialize();
    mLevelAdjustMain.Initialize();
    mLevelAdjustHP.Initialize();
    mInitialized = true;
}

void Decks::SetSampleRate(float hz) {
    mSampleRate = hz;
    for (auto& deck : mDecks)
        deck.SetSampleRate(hz);
    mSampler.SetSampleRate(hz);
    mLevelAdjustMain.SetSampleRate(hz);
    mLevelAdjustHP.SetSampleRate(hz);
}

void Decks::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    for (auto& deck : mDecks)
        deck.SetMaxBufferSize(n);
    mSampler.SetMaxBufferSize(n);
    // Six mono buffers: left and right for deck A, deck B and the sampler, in that order.
    for (auto& b : mBuffers)
        b.Allocate(n > 0 ? static_cast<std::size_t>(n) : 0);
    mLevelAdjustMain.SetMaxBufferSize(n);
    mLevelAdjustHP.SetMaxBufferSize(n);
}

void Decks::Deinitialize() {
    for (auto& deck : mDecks)
        deck.Deinitialize();
    mSampler.Deinitialize();
    for (auto& b : mBuffers)
        b.Free();
    for (auto& channel : mCutFilter)
        for (auto& stage : channel)
            stage.Deinitialize();
    mLevelAdjustMain.Deinitialize();
    mLevelAdjustHP.Deinitialize();
    mInitialized = false;
}

void Decks::SetCrossfade(float x) {
    mCrossfade = x;
    UpdateCrossfade();
}

void Decks::SetCrossfadeCurve(CrossfadeCurve c) {
    mCrossfadeCurve = c;
    UpdateCrossfade();
}

void Decks::SetCrossFadeCut(CutType t) {
    mCutType = t;
    UpdateCrossfade();
}

void Decks::ResetCutFilters() {
    for (auto& channel : mCutFilter)
        for (auto& stage : channel)
            stage.Reset();
}

// Expects x in 0..1, where 0 is deck A alone and 1 is deck B alone. It rewrites the gains, the cut
// side and the coefficients together, so it must not overlap a Process call.
void Decks::UpdateCrossfade() {
    float const x = mCrossfade;
    float& gA = mCrossfadeFactors[0];
    float& gB = mCrossfadeFactors[1];
    switch (mCrossfadeCurve) {
        case kCurveLinear:
            // Both decks are at full gain in the centre and only the one being left fades: x =
            // 0.25 gives A 1 and B 0.5, x = 0.75 gives A 0.5 and B 1.
            if (x < 0.5f) {
                gA = 1.0f;
                gB = 2.0f * x;
            } else {
                gA = 2.0f - 2.0f * x;
                gB = 1.0f;
            }
            break;
        case kCurveSharp:
            // Both gains stay at 1 from 0.2 to 0.8, and the fade happens in the outer fifths: x =
            // 0.9 gives A 0.5, x = 0.1 gives B 0.5.
            gA = x < 0.8f ? 1.0f : 5.0f - 5.0f * x;
            gB = x < 0.2f ? 5.0f * x : 1.0f;
            break;
        case kCurveSmooth: {
            // A raised cosine that is 0 at either end and 1 in the centre, with no corner at those
            // points. At x = 0.125 it gives about 0.15 where the linear curve gives 0.25; at x =
            // 0.25 both give 0.5.
            float const fade = 0.5f + 0.5f * std::cos(2.0f * TK::Utils::kPi * x + TK::Utils::kPi);
            if (x < 0.5f) {
                gA = 1.0f;
                gB = fade;
            } else {
                gA = fade;
                gB = 1.0f;
            }
            break;
        }
        // An unknown curve keeps the gains from the last valid one.
        default: break;
    }

    if (mCutType == kCutOff) {
        // The filter memory is cleared only when a cut was active, so that a later cut does not
        // start from old samples.
        if (mCutSide != 0)
            ResetCutFilters();
        mCutSide = 0;
        // b0 = 1 and the rest 0 makes each stage pass its input unchanged.
        for (auto& channel : mCutFilter)
            for (auto& stage : channel)
                stage.SetCoeffsZ(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    if (mCutType != kCutLowPass && mCutType != kCutHighPass)
        return;

    float d;
    // d is the distance from the centre, 0 in the middle and 1 at either end. At x = 0.75 deck A
    // is cut with d = 0.5, which puts the cutoff at 10010 Hz for both types. At x = 1 the low pass
    // is down to 20 Hz and the high pass up to 20000 Hz.
    if (x < 0.5f) {
        d = (0.5f - x) * 2.0f;
        mCutSide = 2;  // deck B is being faded out
    } else {
        d = (x - 0.5f) * 2.0f;
        mCutSide = 1;
    }
    float b[3] = {1.0f, 0.0f, 0.0f}, a[2] = {0.0f, 0.0f};
    // Without a rate there is nothing to design: pass until one is set.
    if (mSampleRate > 0.0f) {
        if (mCutType == kCutLowPass)
            TK::Filter::MakeRBJLowPass(b, a, 1.0f, 20000.0f - kCutSpanHz * d, kCutQ, mSampleRate);
        else
            TK::Filter::MakeRBJHighPass(b, a, 1.0f, kCutMinHz + kCutSpanHz * d, kCutQ, mSampleRate);
    }
    // The first index is the left or right channel, not the deck: one set of stages serves
    // whichever deck mCutSide names, and all stages share the same coefficients.
    for (auto& channel : mCutFilter)
        for (auto& stage : channel)
            stage.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
}

void Decks::SetOutputMode(OutputMode m) {
    // Choosing the current mode again must not disturb the running filters and level stages; a
    // real change clears them, because what they remember belongs to the old routing.
    if (m == mOutputMode)
        return;
    ResetCutFilters();
    mLevelAdjustMain.Reset();
    mLevelAdjustHP.Reset();
    mOutputMode = m;
}

void Decks::Sync(DeckID id) {
    int const i = id == kDeckB ? 1 : 0;
    // The named deck is the one that changes; the other is the reference.
    mDecks[i].SyncTo(mDecks[1 - i]);
}

void Decks::SetDeckHeadphoneSend(DeckID id, bool on) {
    mDeckHeadphoneSend[id == kDeckB ? 1 : 0].store(on, std::memory_order_relaxed);
}

// Filters one deck's stereo pair in place, running both channels in a single cascade call when
// possible and otherwise each usable channel on its own.
void Decks::Cut(float* const* pair, int n) {
    TK::Filter::FilterOrder2_NEON* stages[2][kNumCutStages];
    bool ready[2] = {true, true};
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kNumCutStages; ++k) {
            stages[c][k] = &mCutFilter[c][k];
            ready[c] = ready[c] && mCutFilter[c][k].IsInitialized();
        }
    // A channel with a stage missing its memory stays as it is.
    float const* in[2] = {pair[0], pair[1]};
    if (ready[0] && ready[1]) {
        TK::Filter::ProcessCascade(stages[0], stages[1], kNumCutStages, in, pair, n);
        return;
    }
    for (int c = 0; c < 2; ++c)
        if (ready[c])
            TK::Filter::ProcessCascade(stages[c], nullptr, kNumCutStages, in + c, pair + c, n);
}

void Decks::Process(float** io, int n) {
    if (n <= 0)
        return;
    // A block that cannot be rendered still overwrites all four channels, so the host does not
    // play what was left in them.
    if (!mInitialized || n > mMaxBufferSize || mBuffers[5].mpBuffer == nullptr) {
        for (int c = 0; c < 4; ++c)
            Clear(io[c], n);
        return;
    }
    float* A[2] = {mBuffers[0].mpBuffer, mBuffers[1].mpBuffer};
    float* B[2] = {mBuffers[2].mpBuffer, mBuffers[3].mpBuffer};
    float* S[2] = {mBuffers[4].mpBuffer, mBuffers[5].mpBuffer};
    float* const rec[2] = {io[2], io[3]};

    mDecks[0].Process(A, n);
    mDecks[1].Process(B, n);
    mSampler.Process(S, n);

    float const d = std::fabs(mDecks[0].GetInterBeatPos() - mDecks[1].GetInterBeatPos());
    // Beat positions wrap round, so the shorter way is taken and doubled: 0.9 and 0.1 differ by
    // 0.8, the short way is 0.2 and the drift 0.4. Half a beat apart gives the maximum of 1.
    mDecksBeatDrift.store(2.0f * std::min(d, 1.0f - d), std::memory_order_relaxed);

    float const gA = mCrossfadeFactors[0];
    float const gB = mCrossfadeFactors[1];
    int const send = mSamplerHeadphoneSend.load(std::memory_order_relaxed);

    switch (mOutputMode) {
        case kOutputStereo: {
            if (mCutSide == 1)
                Cut(A, n);
            if (mCutSide == 2)
                Cut(B, n);
            // Works in groups of four, with q < n ending a last group that is not full.
            for (int j = 0; j < n; j += 4)
                for (int q = j; q < j + 4 && q < n; ++q)
                    for (int c = 0; c < 2; ++c)
                        rec[c][q] = A[c][q] * gA + B[c][q] * gB + S[c][q];
            float const* in[2] = {rec[0], rec[1]};
            mLevelAdjustMain.Process(in, io, n);
            break;
        }
        case kOutputMasterAndCue: {
            // The cue hears the decks as they leave them, before cut and crossfader.
            bool const cueA = mDeckHeadphoneSend[0].load(std::memory_order_relaxed);
            bool const cueB = mDeckHeadphoneSend[1].load(std::memory_order_relaxed);
            float* const cue = io[1];
            for (int j = 0; j < n; j += 4)
                for (int q = j; q < j + 4 && q < n; ++q) {
                    float v = 0.0f;
                    if (cueA)
                        v = 0.5f * (A[0][q] + A[1][q]);
                    if (cueB)
                        v += 0.5f * (B[0][q] + B[1][q]);
                    if (send != kSamplerSendOff)
                        v += 0.5f * (S[0][q] + S[1][q]);
                    cue[q] = v;
                }
            // Cut overwrites A and B, so it has to wait until the cue sum above has read them.
            if (mCutSide == 1)
                Cut(A, n);
            if (mCutSide == 2)
                Cut(B, n);
            // A sampler on the cue is neither in the master nor in the recording.
            bool const samplerInMaster = send == kSamplerSendOff;
            for (int j = 0; j < n; j += 4)
                for (int q = j; q < j + 4 && q < n; ++q)
                    for (int c = 0; c < 2; ++c) {
                        float v = A[c][q] * gA + B[c][q] * gB;
                        if (samplerInMaster)
                            v += S[c][q];
                        rec[c][q] = v;
                    }
            // Only the device output is folded to mono; the recording pair stays stereo.
            for (int j = 0; j < n; ++j)
                io[0][j] = 0.5f * (rec[0][j] + rec[1][j]);
            mLevelAdjustMain.Process(io[0], io[0], n);
            mLevelAdjustHP.Process(io[1], io[1], n);
            break;
        }
        // Crossfader gains and cut filter are not applied here: each deck goes out whole on its
        // own side.
        case kOutputDeckSplit: {
            for (int j = 0; j < n; j += 4)
                for (int q = j; q < j + 4 && q < n; ++q) {
                    float l = 0.5f * (A[0][q] + A[1][q]);
                    float r = 0.5f * (B[0][q] + B[1][q]);
                    if (send == kSamplerSendOff) {
                        // With the send off, the sampler keeps its stereo image across the two
                        // sides; a chosen side gets the halved sum of both its channels instead.
                        l += S[0][q];
                        r += S[1][q];
                    } else if (send == kSamplerSendSideA) {
                        l += 0.5f * (S[0][q] + S[1][q]);
                    } else if (send == kSamplerSendSideB) {
                        r += 0.5f * (S[0][q] + S[1][q]);
                    }
                    io[0][q] = l;
                    io[1][q] = r;
                    rec[0][q] = l;
                    rec[1][q] = r;
                }
            float const* in[2] = {io[0], io[1]};
            mLevelAdjustMain.Process(in, io, n);
            break;
        }
        default:
            Clear(io[0], n);
            Clear(io[1], n);
            break;
    }
}

}  // namespace Orbel::Tessel::FX::Zenta::Engine
