/*
 * Mixes the sounding slots and a four-beat count-in into a stereo block. The control calls store
 * their values for ProcessAdd to pick up; it builds one Voice per sounding slot, steps all play
 * positions into the shared tables mIndex and mFraction, then renders the voices one by one,
 * fetching a window of frames and interpolating it into the output. A slot goes from playing
 * through kStopping, which lasts one faded block, to kStopped. Initialize and SetMaxBufferSize may
 * come in either order, but ProcessAdd adds nothing until both have run.
 */
#include "tessel/zenta/engine/Sampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tessel/tk/Lanes.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

namespace {

// Keeps four beats and the counter's wrap (below) far inside an int.
constexpr int kMaxPeriodSamples = INT_MAX / 16;

using TK::Lanes::Int4;
using TK::Lanes::Load4;
using TK::Lanes::Store4;
using TK::Lanes::Vec4;

namespace narrow {
using TK::Lanes::narrow::IntV;
using TK::Lanes::narrow::Vec;
#include "tessel/zenta/engine/SamplerStep.inc"
}  // namespace narrow

// Two things rest on this range: the window capacity, which allows for two frames read per frame
// written, and StepVoices, which takes truncation for the floor of the speed.
float PlayableSpeed(float x) {
    if (!(x >= 0.0f))
        return 0.0f;  // NaN too
    return std::min(x, Sampler::kMaxSpeed);
}

#ifdef ORBEL_TK_WIDE_VECTORS
// Eight lanes to a 256-bit vector, for processors that have them: the same
// lane arithmetic as the four-lane loop.
#pragma GCC push_options
#pragma GCC target("avx2")
using Vec8 = TK::Lanes::wide::Vec;
using Int8 = TK::Lanes::wide::IntV;
using TK::Lanes::wide::Load;
using TK::Lanes::wide::Store;

namespace wide {
using TK::Lanes::wide::IntV;
using TK::Lanes::wide::Vec;
#include "tessel/zenta/engine/SamplerStep.inc"
}  // namespace wide

// The bounded steps of the lanes [0, 4 G), eight to a vector and an odd four
// after them: the same lane operations as the four-lane loop. The fractions
// and positions after the block come back in fracIo and positionIo.
template <int G>
__attribute__((noinline)) void StepWide(float const* speedIn, float* fracIo, std::int32_t* positionIo,
                                        std::int32_t const* lastIn, std::int32_t const* startIn,
                                        std::int32_t const* topIn, int* index, float* fraction, int stride, int n) {
    // One group would make W zero and the arrays empty; StepVoices sends that case to its
    // four-lane loop.
    static_assert(G > 1);
    // With G = 3, W is 1 and kOdd is true: lanes 0 to 7 share one wide vector, and lanes 8 to 11
    // are the odd four at offset o = 8.
    constexpr int W = G / 2;
    constexpr bool kOdd = G % 2 != 0;
    Vec8 speed[W], frac[W], whole[W], next[W], over[W];
    Int8 base[W], position[W], last[W], start[W], top[W];
    for (int w = 0; w < W; ++w) {
        speed[w] = Load(speedIn + 8 * w);
        frac[w] = Load(fracIo + 8 * w);
        position[w] = Load(positionIo + 8 * w);
        last[w] = Load(lastIn + 8 * w);
        start[w] = Load(startIn + 8 * w);
        top[w] = Load(topIn + 8 * w);
        // The speed is fixed for the block, so its whole part and the two values above it are
        // worked out once. A speed of 1.5 gives base 1, next 2 and over 3.
        base[w] = __builtin_convertvector(speed[w], Int8);
        whole[w] = __builtin_convertvector(base[w], Vec8);
        next[w] = whole[w] + 1.0f;
        over[w] = whole[w] + 2.0f;
    }
    constexpr int o = 8 * W;
    Vec4 speedO = Load4(speedIn + o), fracO = Load4(fracIo + o);
    Int4 positionO = Load4(positionIo + o);
    Int4 const lastO = Load4(lastIn + o), startO = Load4(startIn + o), topO = Load4(topIn + o);
    Int4 const baseO = __builtin_convertvector(speedO, Int4);
    Vec4 const wholeO = __builtin_convertvector(baseO, Vec4);
    Vec4 const nextO = wholeO + 1.0f, overO = wholeO + 2.0f;
    for (int j = 0; j < n; ++j) {
        for (int w = 0; w < W; ++w) {
            // Step advances frac and position in place and returns the window index, so the
            // fraction has to be stored after the call.
            Store(index + j * stride + 8 * w, wide::Step(frac[w], position[w], speed[w], base[w], whole[w], next[w],
                                                         over[w], last[w], start[w], top[w]));
            Store(fraction + j * stride + 8 * w, frac[w]);
        }
        // For an even G the odd four are loaded but neither stepped nor stored, so exactly 4 G
        // columns of a row are written.
        if constexpr (kOdd) {
            Store4(index + j * stride + o,
                   narrow::Step(fracO, positionO, speedO, baseO, wholeO, nextO, overO, lastO, startO, topO));
            Store4(fraction + j * stride + o, fracO);
        }
    }
    for (int w = 0; w < W; ++w) {
        Store(fracIo + 8 * w, frac[w]);
        Store(positionIo + 8 * w, position[w]);
    }
    if constexpr (kOdd) {
        Store4(fracIo + o, fracO);
        Store4(positionIo + o, positionO);
    }
}
#pragma GCC pop_options

#endif

}  // namespace

Sampler::~Sampler() {
    if (mInitialized)
        Deinitialize();
}

// Slot holds atomics and can be neither copied nor moved, which rules out resize. Swapping in a
// new vector also puts every slot back to stopped, with no stream and with unit speed and volume.
void Sampler::Initialize(unsigned slots) {
    std::vector<Slot>(slots).swap(mSlots);
    std::vector<Voice>(slots).swap(mVoices);
    AllocateSteps();
    mInitialized = true;
}

void Sampler::AllocateSteps() {
    // Frame by frame, the voices' steps side by side in whole vectors.
    std::size_t const lanes = (mSlots.size() + 3) / 4 * 4;
    // Columns are rounded up to whole vectors because the steps are stored four lanes at a time: 5
    // slots take 8 columns, which makes 2048 entries for blocks of 256 frames.
    std::size_t const size = mMaxBufferSize > 0 ? lanes * static_cast<std::size_t>(mMaxBufferSize) : 0;
    mIndex.Allocate(size);
    mFraction.Allocate(size);
}

void Sampler::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    std::size_t const size = n > 0 ? static_cast<std::size_t>(n) : 0;
    mBuffer[0].Allocate(size);
    mBuffer[1].Allocate(size);
    // A block at full speed spans int(2 n) + 6 frames; the leading zero and the
    // two trailing zeros come on top.
    mWindowCapacity = n > 0 ? static_cast<int>(kMaxSpeed * static_cast<float>(n) + 0.5f) + 6 : 0;
    // For n = 256 the capacity is 518 frames and each stream buffer holds 521 floats.
    std::size_t const window = n > 0 ? static_cast<std::size_t>(mWindowCapacity) + 3 : 0;
    mStreamBuffer[0].Allocate(window);
    mStreamBuffer[1].Allocate(window);
    AllocateSteps();
}

// The block and stream buffers go too, and Initialize brings back only the slots, voices and step
// tables. SetMaxBufferSize therefore has to be called again before the sampler can sound after a
// restart.
void Sampler::Deinitialize() {
    std::vector<Slot>().swap(mSlots);
    std::vector<Voice>().swap(mVoices);
    mIndex.Free();
    mFraction.Free();
    for (auto& b : mBuffer)
        b.Free();
    for (auto& b : mStreamBuffer)
        b.Free();
    mWindowCapacity = 0;
    mInitialized = false;
}

void Sampler::LoadSample(unsigned slot, Streamer* stream) {
    mSlots[slot].stream.store(stream, std::memory_order_relaxed);
}

// The position is a plain int that RenderVoice also writes, so the caller has to keep this and
// PlayLooped apart from ProcessAdd.
void Sampler::Play(unsigned slot) {
    mSlots[slot].position = 0;
    mSlots[slot].state.store(kPlayingOnce, std::memory_order_relaxed);
}

void Sampler::PlayLooped(unsigned slot) {
    mSlots[slot].position = 0;
    mSlots[slot].state.store(kPlayingLooped, std::memory_order_relaxed);
}

// This only asks for the stop: the next rendered block fades the slot out and RenderVoice then
// stores kStopped. A slot that is already stopped is left alone, or it would sound for one more
// block.
void Sampler::Stop(unsigned slot) {
    if (mSlots[slot].state.load(std::memory_order_relaxed) != kStopped)
        mSlots[slot].state.store(kStopping, std::memory_order_relaxed);
}

// A slot in its closing fade counts as not playing, although it is still heard for that block.
bool Sampler::IsPlaying(unsigned slot) const {
    int const state = mSlots[slot].state.load(std::memory_order_relaxed);
    return state == kPlayingOnce || state == kPlayingLooped;
}

void Sampler::SampleVolume(unsigned slot, float dB) {
    mSlots[slot].volume.store(TK::dB2Linear(dB), std::memory_order_relaxed);
}

// The ratio is kept as given; ProcessAdd brings it into range each block through PlayableSpeed.
void Sampler::SampleSpeed(unsigned slot, float ratio) { mSlots[slot].speed.store(ratio, std::memory_order_relaxed); }

void Sampler::MasterVolume(float dB) { mMasterGain.store(TK::dB2Linear(dB), std::memory_order_relaxed); }

void Sampler::MetronomeStart() {
    float bpm = mMetronomeBPM.load(std::memory_order_relaxed);
    // A deck without a tempo still gets a count-in, at the default tempo.
    if (!std::isfinite(bpm) || !(bpm > 0.0f))
        bpm = 120.0f;
    float const period = mSampleRate * 60.0f / bpm;
    // The negated test also catches a NaN period, and the limits are applied before the cast
    // because converting a float outside the range of int is undefined. At 48000 Hz and 120 BPM
    // the period is 24000 samples and the count-in 96000.
    int const samples = !(period >= 1.0f)                                 ? 1
                        : period >= static_cast<float>(kMaxPeriodSamples) ? kMaxPeriodSamples
                                                                          : static_cast<int>(period);
    mMetronomePeriodSamples.store(samples, std::memory_order_relaxed);
    mMetronomeIntroSamples.store(4 * samples, std::memory_order_relaxed);
    mMetronomeSamples.store(0, std::memory_order_relaxed);
    mMetronomeOn.store(true, std::memory_order_relaxed);
}

// The counter moves on after a block is mixed. With a count-in of 96000 and blocks of 480, it
// stands at 96000 after 200 blocks and this is still false; the block after that makes it 96480
// and true.
bool Sampler::IsRecordStarted() const {
    return mMetronomeOn.load(std::memory_order_relaxed) &&
           mMetronomeSamples.load(std::memory_order_relaxed) > mMetronomeIntroSamples.load(std::memory_order_relaxed);
}

bool Sampler::IsBeatLedOn() const {
    if (!mMetronomeOn.load(std::memory_order_relaxed))
        return false;
    int const period = mMetronomePeriodSamples.load(std::memory_order_relaxed);
    if (period <= 0)
        return false;
    float const beats =
        static_cast<float>(mMetronomeSamples.load(std::memory_order_relaxed)) / static_cast<float>(period);
    // Lit for the first quarter of each beat, during the count-in and after it. With a period of
    // 24000, a counter of 29999 is still lit, while 30000 gives 1.25 beats and is dark.
    return beats - std::floor(beats) < 0.25f;
}

// Since the output is cleared first, a block that ProcessAdd turns down comes out silent instead
// of holding old data.
void Sampler::Process(float** out, int n) {
    if (n <= 0)
        return;
    std::size_t const bytes = sizeof(float) * static_cast<unsigned>(n);
    std::memset(out[0], 0, bytes);
    std::memset(out[1], 0, bytes);
    ProcessAdd(out, n);
}

void Sampler::ProcessAdd(float** out, int n) {
    // Without its buffers, or with a block larger than they were sized for, the mix is left as it
    // was. With no slots the step tables are empty, so null is accepted there and the metronome
    // can still run.
    if (!mInitialized || n <= 0 || n > mMaxBufferSize || mBuffer[0].mpBuffer == nullptr ||
        mStreamBuffer[0].mpBuffer == nullptr || mVoices.size() < mSlots.size() ||
        (!mSlots.empty() && (mIndex.mpBuffer == nullptr || mFraction.mpBuffer == nullptr)))
        return;

    // The sounding slots, in index order, with what their block will read.
    int voices = 0;
    for (auto& slot : mSlots) {
        int const state = slot.state.load(std::memory_order_relaxed);
        if (state == kStopped)
            continue;
        // Loaded once and kept in the Voice, so the whole block uses one stream even if LoadSample
        // stores another meanwhile. A slot with no stream keeps its state and begins to sound once
        // it gets one.
        Streamer* const stream = slot.stream.load(std::memory_order_relaxed);
        if (stream == nullptr)
            continue;
        int const frames = stream->GetNumFrames();
        if (frames <= 0) {
            // Nothing to read: a one-shot is over at once, a loop loops silence.
            if (state != kPlayingLooped)
                slot.state.store(kStopped, std::memory_order_relaxed);
            continue;
        }
        Voice& v = mVoices[static_cast<std::size_t>(voices++)];
        v.slot = &slot;
        v.stream = stream;
        v.last = frames - 1;
        v.speed = PlayableSpeed(slot.speed.load(std::memory_order_relaxed));
        // A shorter stream may have been loaded since the last block, which would leave the stored
        // position past its end.
        v.position = std::clamp(slot.position, 0, v.last);
        v.fraction = slot.fraction;
        // The frames this block can reach, with two before and three after.
        v.start = std::max(v.position - 2, 0);
        long long const reach =
            static_cast<long long>(v.position) + 3 + static_cast<long long>(v.speed * static_cast<float>(n));
        // Position 1000, speed 1.5 and n = 256 give start 998, reach 1387 and a count of 390. The
        // last bound keeps the count within mWindowCapacity, so GetFrames is never asked for more
        // than the stream buffer holds; the sums are long long because a position near INT_MAX
        // would overflow an int.
        int const end = static_cast<int>(
            std::min({static_cast<long long>(v.last), reach, static_cast<long long>(v.start) + mWindowCapacity - 1}));
        v.count = end - v.start + 1;
    }

    // The play positions of every voice, four voices to a vector.
    int* const index = mIndex.mpBuffer;
    float* const fraction = mFraction.mpBuffer;
    // A pass takes up to twelve voices. Fourteen voices make one pass of three groups and one of a
    // single group, whose last two lanes are padding.
    for (int first = 0; first < voices; first += 4 * kMaxStepGroups) {
        int const groups = std::min((voices - first + 3) / 4, kMaxStepGroups);
        if (groups == 1)
            StepVoices<1>(first, voices, index, fraction, n);
        else if (groups == 2)
            StepVoices<2>(first, voices, index, fraction, n);
        else
            StepVoices<3>(first, voices, index, fraction, n);
    }
    // Must equal the stride in StepVoices: voice i finds its entry for frame j at j * stride + i.
    int const stride = (voices + 3) / 4 * 4;

    for (int i = 0; i < voices; ++i)
        RenderVoice(mVoices[static_cast<std::size_t>(i)], index + i, fraction + i, stride, out, n);
    if (mMetronomeOn.load(std::memory_order_relaxed))
        RenderMetronome(out, n);
}

template <int G>
void Sampler::StepVoices(int first, int voices, int* index, float* fraction, int n) {
    // Lanes past the last voice stand still at frame 0.
    int const stride = (voices + 3) / 4 * 4;
    Vec4 speed[G], frac[G], whole[G], next[G], over[G];
    Int4 base[G], position[G], last[G], start[G], top[G], unit[G];
    bool bounded = true;
    for (int g = 0; g < G; ++g)
        for (int lane = 0; lane < 4; ++lane) {
            int const i = first + 4 * g + lane;
            Voice const* v = i < voices ? &mVoices[static_cast<std::size_t>(i)] : nullptr;
            speed[g][lane] = v != nullptr ? v->speed : 0.0f;
            frac[g][lane] = v != nullptr ? v->fraction : 0.0f;
            position[g][lane] = v != nullptr ? v->position : 0;
            last[g][lane] = v != nullptr ? v->last : 0;
            start[g][lane] = v != nullptr ? v->start : 0;
            top[g][lane] = v != nullptr ? v->count - 1 : 0;
            // A NaN fails both tests too. One such fraction sends all the voices of this pass down
            // the scalar path.
            bounded = bounded && frac[g][lane] >= 0.0f && frac[g][lane] < 1.0f;
        }
    for (int g = 0; g < G; ++g) {
        // The speed is in [0, 2]: truncation is its floor.
        base[g] = __builtin_convertvector(speed[g], Int4);
        whole[g] = __builtin_convertvector(base[g], Vec4);
        next[g] = whole[g] + 1.0f;
        over[g] = whole[g] + 2.0f;
        // The comparison gives -1 in each lane where it holds and 0 elsewhere, the mask that the
        // vector selection further down needs.
        unit[g] = speed[g] == 1.0f;
    }
    if (!bounded) {
        // A fraction from elsewhere: the chain as written, voice by voice.
        for (int g = 0; g < G; ++g)
            for (int lane = 0; lane < 4 && first + 4 * g + lane < voices; ++lane) {
                int const i = first + 4 * g + lane;
                Voice& v = mVoices[static_cast<std::size_t>(i)];
                for (int j = 0; j < n; ++j) {
                    if (v.speed == 1.0f)
                        v.fraction = 0.0f;
                    // From position 10 and fraction 0.75, a speed of 1.5 gives t = 2.25: the
                    // position becomes 12 and the fraction 0.25.
                    float const t = v.fraction + v.speed;
                    float const f = static_cast<float>(static_cast<int>(t));
                    v.position += static_cast<int>(f);
                    v.fraction = t - f;
                    // A voice that runs past its end holds the last frame for the rest of the
                    // block; RenderVoice decides afterwards whether it loops or ends.
                    if (v.position > v.last) {
                        v.position = v.last;
                        v.fraction = 0.0f;
                    }
                    // The index counts from the window's first frame and stays below count,
                    // because the window may end before the stream does.
                    index[j * stride + i] = std::min(v.position - v.start, v.count - 1);
                    fraction[j * stride + i] = v.fraction;
                }
            }
        return;
    }
    // Bounded steps (SamplerStep.inc). At speed 1 the fraction is 0 before
    // every step; after the first, the step itself leaves it there (1 - 1).
    for (int g = 0; g < G; ++g)
        frac[g] = unit[g] ? Vec4{} : frac[g];
    bool stepped = false;
#ifdef ORBEL_TK_WIDE_VECTORS
    if constexpr (G > 1) {
        // The processor is asked at run time, and stepped then keeps the four-lane loop below from
        // advancing the same block a second time.
        stepped = TK::WideVectors();
        if (stepped) {
            // Four lanes over: the odd four's loads stay inside when the count is even.
            float speedL[4 * G + 4] = {}, fracL[4 * G + 4] = {};
            std::int32_t positionL[4 * G + 4] = {}, lastL[4 * G + 4] = {}, startL[4 * G + 4] = {}, topL[4 * G + 4] = {};
            for (int g = 0; g < G; ++g) {
                Store4(speedL + 4 * g, speed[g]);
                Store4(fracL + 4 * g, frac[g]);
                Store4(positionL + 4 * g, position[g]);
                Store4(lastL + 4 * g, last[g]);
                Store4(startL + 4 * g, start[g]);
                Store4(topL + 4 * g, top[g]);
            }
            // The offset by first puts this pass into its own columns of the rows that all passes
            // share.
            StepWide<G>(speedL, fracL, positionL, lastL, startL, topL, index + first, fraction + first, stride, n);
            for (int g = 0; g < G; ++g) {
                frac[g] = Load4(fracL + 4 * g);
                position[g] = Load4(positionL + 4 * g);
            }
        }
    }
#endif
    for (int j = 0; !stepped && j < n; ++j)
        for (int g = 0; g < G; ++g) {
            Store4(index + j * stride + first + 4 * g, narrow::Step(frac[g], position[g], speed[g], base[g], whole[g],
                                                                    next[g], over[g], last[g], start[g], top[g]));
            Store4(fraction + j * stride + first + 4 * g, frac[g]);
        }
    for (int g = 0; g < G; ++g)
        for (int lane = 0; lane < 4; ++lane) {
            int const i = first + 4 * g + lane;
            // Padding lanes have no Voice to write back to. The others need their final position
            // and fraction here, since RenderVoice tests for the end and updates the slot from
            // them.
            if (i >= voices)
                break;
            mVoices[static_cast<std::size_t>(i)].position = position[g][lane];
            mVoices[static_cast<std::size_t>(i)].fraction = frac[g][lane];
        }
}

void Sampler::RenderVoice(Voice const& v, int const* index, float const* fraction, int stride, float** out, int n) {
    int const count = v.count;
    // Starting one float in leaves room for the zero at w[-1]. All voices share these two buffers,
    // so each one has to be mixed before the next fetches its frames.
    float* window[2] = {mStreamBuffer[0].mpBuffer + 1, mStreamBuffer[1].mpBuffer + 1};
    for (float* w : window)
        w[-1] = 0.0f;
    v.stream->GetFrames(window, v.start, count, false);
    // The zeros on both sides keep frames left over from an earlier voice from sounding as
    // neighbours of this window's first and last frames.
    for (float* w : window)
        w[count] = w[count + 1] = 0.0f;

    // The fade of a stopping slot, then the gain, as the frames go into the mix.
    Slot& slot = *v.slot;
    int state = slot.state.load(std::memory_order_relaxed);
    bool const stopping = state == kStopping;
    // The new state is stored only at the end, while the stopping flag makes this block the fade.
    if (stopping)
        state = kStopped;
    float const gain = slot.volume.load(std::memory_order_relaxed) * mMasterGain.load(std::memory_order_relaxed);
    float const fn = static_cast<float>(n);
#ifdef ORBEL_TK_WIDE_VECTORS
    if (TK::WideVectors())
        TK::Lanes::wide::Interpolate<true>(window, index, fraction, stride, 0, n, out, gain, stopping, fn);
    else
#endif
        TK::Lanes::narrow::Interpolate<true>(window, index, fraction, stride, 0, n, out, gain, stopping, fn);

    int position = v.position;
    // Standing on the last frame already counts as the end. A loop starts again at frame 0 in the
    // next block; a one-shot turns to kStopping and gets one more block, fading from its last
    // frame. A slot that has just become kStopped matches neither case.
    if (position >= v.last) {
        if (state == kPlayingLooped)
            position = 0;
        else if (state == kPlayingOnce)
            state = kStopping;
    }
    slot.position = position;
    slot.fraction = v.fraction;
    slot.state.store(state, std::memory_order_relaxed);
}

void Sampler::RenderMetronome(float** out, int n) {
    int const c = mMetronomeSamples.load(std::memory_order_relaxed);
    int const intro = mMetronomeIntroSamples.load(std::memory_order_relaxed);
    int const period = mMetronomePeriodSamples.load(std::memory_order_relaxed);
    // Four beats: a block starting on the downbeat after them is the recording's.
    if (c < intro && period > 0 && mpMetronomeStreamer != nullptr) {
        int const phase = c % period;
        // Past the click's end the beat is silent; read only what the click has.
        int const frames = std::clamp(mpMetronomeStreamer->GetNumFrames() - phase, 0, n);
        if (frames > 0) {
            float* buffer[2] = {mBuffer[0].mpBuffer, mBuffer[1].mpBuffer};
            mpMetronomeStreamer->GetFrames(buffer, phase, frames, false);
            for (int j = 0; j < frames; ++j) {
                out[0][j] += buffer[0][j];
                out[1][j] += buffer[1][j];
            }
        }
    }
    long long next = static_cast<long long>(c) + n;
    if (next > INT_MAX / 2 && period > 0) {
        // Hours after the count-in: step back whole beats, keeping the lamp's phase.
        long long const beats = (next - intro) / period;
        if (beats > 1)
            next -= (beats - 1) * period;
    }
    mMetronomeSamples.store(static_cast<int>(next), std::memory_order_relaxed);
}

}  // namespace Orbel::Tessel::FX::Zenta::Engine
