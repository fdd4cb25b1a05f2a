/*
 * Plays a song like a record on a turntable: Process turns platter speed and pitch into one
 * position per sample, fetches the stretch of song those positions reach, interpolates it, then
 * applies high-pass, effects and gain and meters the result. The position is a whole frame plus a
 * fraction, carried from block to block. Beat list and detected tempo are supplied from outside
 * and decide loop bounds, sync and the measure position given to the effects. Initialize,
 * SetMaxBufferSize and LoadSong have to come before Process, which otherwise writes silence.
 */
#include "tessel/zenta/engine/Deck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Lanes.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

namespace {

// Pickup gain over absolute playback speed: (speed, dB).
float const gcPiezoSensFunc[7][2] = {{0.0f, -30.0f}, {0.07f, -24.0f}, {0.25f, -9.0f}, {0.38f, -5.0f},
                                     {0.53f, -3.0f}, {0.62f, -1.0f},  {1.0f, 0.0f}};

float const gcLoopBeats[9] = {0.0f, 16.0f, 8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f};

constexpr long long kMaxFrame = 2147483647LL;

// Truncates toward zero, saturating instead of overflowing.
long long ToFrames(float v) {
    // NaN is the one value unequal to itself, and casting it to an integer would be undefined.
    if (!(v == v))
        return 0;
    if (v >= 9.0e15f)
        return static_cast<long long>(9.0e15);
    if (v <= -9.0e15f)
        return static_cast<long long>(-9.0e15);
    return static_cast<long long>(v);
}

int ClampToInt(long long v) { return static_cast<int>(std::clamp(v, -kMaxFrame - 1, kMaxFrame)); }

float Limit01(float v) {
    if (!(v > 0.0f))
        return 0.0f;  // NaN too
    if (v >= 1.0f)
        return 1.0f;
    return v;
}

float ClampSpeed(float s) {
    if (!(s == s))
        return 0.0f;
    if (s <= -10.0f)
        return -10.0f;
    if (s >= 10.0f)
        return 10.0f;
    // Near normal speed, at 0.9995 say, the position then advances by exactly one frame per
    // sample.
    if (std::fabs(1.0f - s) < 0.001f)
        return 1.0f;
    return s;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using TK::Lanes::Abs;
using TK::Lanes::Int4;
using TK::Lanes::Load4;
using TK::Lanes::Store4;
using TK::Lanes::Vec4;

// Four-point interpolation at window frame index[j] + at[j] for j in [begin, end).
void Interpolate(float const* const* window, int const* index, float const* at, int begin, int end, float** out) {
#ifdef ORBEL_TK_WIDE_VECTORS
    if (TK::WideVectors()) {
        TK::Lanes::wide::Interpolate<false>(window, index, at, 1, begin, end, out, 1.0f, false, 0.0f);
        return;
    }
#endif
    TK::Lanes::narrow::Interpolate<false>(window, index, at, 1, begin, end, out, 1.0f, false, 0.0f);
}

// speed[j] = ClampSpeed(speed[j] * pitch), floors[j] its floor and wholes[j]
// that as an int, four lanes at a time with the same comparisons. Returns
// whether every speed of the block is the same.
bool PrepareSpeeds(float* speed, float* floors, int* wholes, float pitch, int n) {
    int j = 0;
    bool same = true;
    float const first = n > 0 ? ClampSpeed(speed[0] * pitch) : 0.0f;
    for (; j + 4 <= n; j += 4) {
        Vec4 const x = Load4(speed + j) * pitch;
        Vec4 s = x;
        // The conditions exclude one another, so the selections match ClampSpeed's early returns.
        // NaN fails the first three and becomes 0 in the last.
        s = x <= -10.0f ? Vec4{} - 10.0f : s;
        s = x >= 10.0f ? Vec4{} + 10.0f : s;
        s = Abs(1.0f - x) < 0.001f ? Vec4{} + 1.0f : s;
        s = x != x ? Vec4{} : s;
        Store4(speed + j, s);
        // Truncation, one down below zero; a zero keeps its sign, as floor does.
        Int4 const trunc = __builtin_convertvector(s, Int4);
        Vec4 const back = __builtin_convertvector(trunc, Vec4);
        // -1.5 truncates to -1, which lies above it, so both the floor and the whole step become
        // -2.
        Int4 const below = back > s;
        Vec4 const fl = s == 0.0f ? s : below ? back - 1.0f : back;
        Store4(floors + j, fl);
        Int4 const w = trunc + below;  // below is -1 where true
        Store4(wholes + j, w);
        Int4 const differs = (Int4)s != (Int4)(Vec4{} + first);
        same = same && !(differs[0] | differs[1] | differs[2] | differs[3]);
    }
    for (; j < n; ++j) {
        float const s = ClampSpeed(speed[j] * pitch);
        speed[j] = s;
        floors[j] = std::floor(s);
        wholes[j] = static_cast<int>(floors[j]);
        same = same && SameBits(s, first);
    }
    return same;
}

}  // namespace

Deck::Deck() = default;

Deck::~Deck() {
    if (mInitialized)
        Deinitialize();
}

void Deck::Initialize() {
    mFX.Initialize();
    mSpeedSmoother.Initialize();
    mHP[0].Initialize();
    mHP[1].Initialize();

    // The seven uneven points are interpolated in dB and stored as 128 evenly spaced linear gains,
    // so Process needs no dB conversion per sample. The -30 dB at standstill becomes about 0.032.
    TK::LinearInterpCurveNotUniform points;
    points.Initialize(gcPiezoSensFunc, 7, 0.0f, 0.0f);
    float values[128];
    for (int i = 0; i < 128; ++i)
        values[i] = TK::dB2Linear(points.Evaluate(static_cast<float>(i) / 127.0f));
    mPiezoSensFunc.Initialize(values, 128, 0.0f, 1.0f, 0.0f, 0.0f);
    mInitialized = true;
}

void Deck::SetSampleRate(float hz) {
    mSampleRate = hz;
    mFX.SetSampleRate(hz);
    if (hz > 0.0f) {
        float b[2], a[1];
        TK::Filter::MakeAnalogLowPass(b, a, 1.0f, 60.0f, hz);
        mSpeedSmoother.SetCoeffsZ(b[0], b[1], a[0]);
        // A stopped platter reads one position over and over, a constant that this 20 Hz high-pass
        // lets fade to silence.
        TK::Filter::MakeAnalogHighPass(b, a, 1.0f, 20.0f, hz);
        mHP[0].SetCoeffsZ(b[0], b[1], a[0]);
        mHP[1].SetCoeffsZ(b[0], b[1], a[0]);
    }
    UpdateMeterRelease();
}

void Deck::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    mFX.SetMaxBufferSize(n);
    std::size_t const size = n > 0 ? static_cast<std::size_t>(n) : 0;
    mSpeedBuffer.Allocate(size);
    mLevelBuffer.Allocate(size);
    mStepBuffer.Allocate(size);
    mFractionBuffer.Allocate(size);
    // Room for what a wrap refetch can span at full speed (10 (n + 1) + 6
    // frames), plus the leading and the two trailing zeros.
    mWindowCapacity = n > 0 ? 10 * (n + 1) + 6 : 0;
    std::size_t const window = n > 0 ? static_cast<std::size_t>(mWindowCapacity) + 3 : 0;
    mStreamBuffer[0].Allocate(window);
    mStreamBuffer[1].Allocate(window);
    UpdateMeterRelease();
}

void Deck::Deinitialize() {
    mFX.Deinitialize();
    mSpeedBuffer.Free();
    mLevelBuffer.Free();
    mStepBuffer.Free();
    mFractionBuffer.Free();
    mStreamBuffer[0].Free();
    mStreamBuffer[1].Free();
    mWindowCapacity = 0;
    mPiezoSensFunc.Deinitialize();
    mSpeedSmoother.Deinitialize();
    mHP[0].Deinitialize();
    mHP[1].Deinitialize();
    mInitialized = false;
}

// Depends on both sample rate and block size, so both setters call it and may come in either
// order. Applied once per block, the factor takes the meter to a tenth in three seconds: 480
// samples at 48000 Hz give about 0.992, and 300 such blocks make 0.1.
void Deck::UpdateMeterRelease() {
    mMeterReleaseCoeff =
        mSampleRate > 0.0f ? std::pow(0.1f, static_cast<float>(mMaxBufferSize) / (3.0f * mSampleRate)) : 0.0f;
}

// The song is borrowed and has to stay alive while Process may read it. A null song leaves zero
// frames, which makes Process write silence.
void Deck::LoadSong(Streamer* song) {
    mpStreamer = song;
    mStreamNumFrames = song != nullptr ? std::max(song->GetNumFrames(), 0) : 0;
    mFrameI.store(0, std::memory_order_relaxed);
    mFrameF = 0.0f;
}

void Deck::SetBeats(DetectedBeats const* beats) {
    mpBeats = beats;
    mIndexOfNearestBeat = 0;
}

void Deck::SetVolume(float dB) { mVolumeFactor.store(TK::dB2Linear(dB), std::memory_order_relaxed); }

// Beat and NearestBeat rely on this check having passed: they dereference mpBeats, and an empty
// list would give Beat's clamp the bounds 0 and -1.
bool Deck::HasGrid() const {
    return mpBeats != nullptr && !mpBeats->mBeats.empty() && std::isfinite(mpBeats->mBPM) && mpBeats->mBPM > 0.0f;
}

float Deck::ValidDetectedBPM() const {
    float const bpm = mDetectedBPM.load(std::memory_order_relaxed);
    return std::isfinite(bpm) && bpm > 0.0f ? bpm : 0.0f;
}

// An index past either end gives the first or last beat: with 100 beats, 116 gives beat 99.
// MakeLoop therefore checks that a snapped end lies after the start.
int Deck::Beat(int index) const {
    auto const& beats = mpBeats->mBeats;
    int const last = static_cast<int>(beats.size()) - 1;
    return beats[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

// Binary search for the two neighbouring beats around frame, which needs the list in ascending
// order, then a choice of the closer one. A tie keeps the earlier: with beats at 100 and 200,
// frame 150 gives the first and 151 the second. Frames outside the list give its first or last
// beat.
int Deck::NearestBeat(int frame) const {
    auto const& beats = mpBeats->mBeats;
    int const count = static_cast<int>(beats.size());
    int lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        int const mid = (lo + hi) / 2;
        if (beats[static_cast<std::size_t>(mid)] <= frame)
            lo = mid;
        else
            hi = mid;
    }
    if (lo + 1 < count) {
        long long const before = static_cast<long long>(frame) - beats[static_cast<std::size_t>(lo)];
        long long const after = static_cast<long long>(frame) - beats[static_cast<std::size_t>(lo + 1)];
        if (before > std::llabs(after))
            return lo + 1;
    }
    return lo;
}

// The nearest beat is looked up at once, so a loop or sync requested before the next block starts
// from the new place. A frame outside the song is accepted here, and Process then moves it to the
// nearer end.
void Deck::SetFrame(int frame) {
    mFrameF = 0.0f;
    mFrameI.store(frame, std::memory_order_relaxed);
    if (HasGrid())
        mIndexOfNearestBeat = NearestBeat(frame);
    MakeLoop(kLoopOff);
}

int Deck::GetFrameOfNearestBeat() const { return HasGrid() ? Beat(mIndexOfNearestBeat) : 0; }

void Deck::JumpToNearestBeat() {
    if (HasGrid())
        mFrameI.store(Beat(mIndexOfNearestBeat), std::memory_order_relaxed);
}

// A running loop keeps its start and changes length at the detected tempo. A new loop starts at
// the nearest beat, or at the current frame without a grid, and the grid case alone snaps its ends
// to beats. Switching off, or lacking a tempo, sets the bounds to -1.
void Deck::MakeLoop(LoopMode mode) {
    int const prev = mLoopMode;
    mLoopMode = mode;
    float const detected = ValidDetectedBPM();
    if (detected <= 0.0f || mode == kLoopOff) {
        mLoopMode = kLoopOff;
        mLoopFrames[0] = mLoopFrames[1] = mLoopFrames[2] = -1;
        return;
    }
    // A length of 0 puts the end on the start, which Process treats as no loop.
    float const c = mode >= 1 && mode <= 8 ? gcLoopBeats[mode] : 0.0f;

    long long start;
    float tempo = detected;
    bool snap = false;
    int i = 0;
    if (prev != kLoopOff) {
        start = mLoopFrames[0];
    } else if (!HasGrid()) {
        start = mFrameI.load(std::memory_order_relaxed);
    } else {
        int const last = static_cast<int>(mpBeats->mBeats.size()) - 1;
        i = std::clamp(mIndexOfNearestBeat, 0, last);
        start = Beat(i);
        tempo = mpBeats->mBPM;
        snap = true;
    }
    // Adding 0.5 before truncation rounds to the nearest frame: one beat at 48000 Hz and 120 BPM
    // is 24000 frames.
    long long end = start + ToFrames(c * mSampleRate * 60.0f / tempo + 0.5f);
    long long end16 = start + ToFrames(16.0f * mSampleRate * 60.0f / tempo + 0.5f);
    if (snap) {
        // A snapped end that does not lie after the start (the grid ran out) keeps the computed one.
        if (c >= 1.0f) {
            // Loops of one beat or more end on a listed beat and so follow uneven spacing. Shorter
            // ones have no beat to end on and keep the computed length.
            long long const snapped = Beat(i + static_cast<int>(c));
            if (snapped > start)
                end = snapped;
        }
        long long const snapped16 = Beat(i + 16);
        if (snapped16 > start)
            end16 = snapped16;
    }
    mLoopFrames[0] = ClampToInt(start);
    mLoopFrames[1] = ClampToInt(end);
    mLoopFrames[2] = ClampToInt(end16);
}

bool Deck::GetLoopFrames(int& start, int& end, int& end16) const {
    start = mLoopFrames[0];
    end = mLoopFrames[1];
    end16 = mLoopFrames[2];
    return mLoopMode != kLoopOff;
}

float Deck::GetNominalBPM() const {
    return mDetectedBPM.load(std::memory_order_relaxed) * mPitchRatio.load(std::memory_order_relaxed);
}

void Deck::SyncTo(float bpm) {
    float const detected = ValidDetectedBPM();
    if (detected <= 0.0f)
        return;
    float const ratio = bpm / detected;
    if (std::isfinite(ratio))
        mPitchRatio.store(ratio, std::memory_order_relaxed);
}

void Deck::SyncTo(Deck const& other) {
    float const detected = ValidDetectedBPM();
    if (detected <= 0.0f)
        return;
    float const ratio = other.mDetectedBPM.load(std::memory_order_relaxed) *
                        other.mPitchRatio.load(std::memory_order_relaxed) / detected;
    // A deck without a usable tempo gives nothing to follow.
    if (!std::isfinite(ratio) || !(ratio > 0.0f))
        return;
    mPitchRatio.store(ratio, std::memory_order_relaxed);
    if (!HasGrid())
        return;

    // Puts this deck as far past its nearest beat as the other is past its own: p = 0.25 at 48000
    // Hz and 120 BPM lands 6000 frames after the beat.
    float const p = other.GetInterBeatPos();
    mFrameF = 0.0f;
    float const target = static_cast<float>(Beat(mIndexOfNearestBeat)) + p * mSampleRate * 60.0f / mpBeats->mBPM;
    int const frame = ClampToInt(ToFrames(target));
    mFrameI.store(frame, std::memory_order_relaxed);
    mIndexOfNearestBeat = NearestBeat(frame);
    MakeLoop(kLoopOff);
}

// beatFrames is 60 for a cycle of one beat and 240 for four. At 48000 Hz and 120 BPM, 60 makes a
// period of 24000 frames, so frame 30000 lies at 0.25.
float Deck::PositionWithoutGrid(int frame, float beatFrames) const {
    // Beats assumed at frame 0, P, 2P, ...
    float const detected = ValidDetectedBPM();
    if (detected <= 0.0f)
        return 0.0f;
    float const period = mSampleRate * beatFrames / detected;
    if (!(period >= 1.0f))
        return 0.0f;
    // The cap keeps the cast in range, and the test for at least 1 above keeps the modulo from
    // dividing by zero.
    long long const whole = period < 2147483648.0f ? static_cast<long long>(period) : 2147483648LL;
    // The second modulo brings negative frames into the period: -1000 with 24000 gives 23000.
    long long const v = (static_cast<long long>(frame) % whole + whole) % whole;
    return static_cast<float>(v) / period;
}

float Deck::GetInterBeatPos() const {
    int const frame = mFrameI.load(std::memory_order_relaxed);
    if (!HasGrid())
        return PositionWithoutGrid(frame, 60.0f);
    float const b = static_cast<float>(Beat(mIndexOfNearestBeat));
    float const len = mSampleRate * 60.0f / mpBeats->mBPM;
    if (!(len > 0.0f))
        return 0.0f;
    float const f = static_cast<float>(frame);
    // The nearest beat may still lie ahead; the one before is then taken to be one length earlier.
    // Beat 48000, length 24000 and frame 42000 give 18000 / 24000 = 0.75.
    return Limit01(b > f ? (f - (b - len)) / len : (f - b) / len);
}

float Deck::GetMeasurePos() const {
    int const frame = mFrameI.load(std::memory_order_relaxed);
    if (!HasGrid())
        return PositionWithoutGrid(frame, 240.0f);
    int const last = static_cast<int>(mpBeats->mBeats.size()) - 1;
    int i = std::clamp(mIndexOfNearestBeat, 0, last);
    if (frame < Beat(i))
        i = std::max(i - 1, 0);
    // Measures are counted in fours from the start of the beat list, so beat 6 belongs to the
    // measure that begins at beat 4.
    int const first = i - i % 4;
    float const len = mSampleRate * 240.0f / mpBeats->mBPM;
    if (!(len > 0.0f))
        return 0.0f;
    return Limit01((static_cast<float>(frame) - static_cast<float>(Beat(first))) / len);
}

Deck::Window Deck::Fetch(long long start, long long end, long long keepFrom, bool reverse) {
    long long const last = mStreamNumFrames - 1;
    start = std::clamp(start, 0LL, last);
    end = std::clamp(end, start, last);
    long long const capacity = mWindowCapacity;
    if (end - start + 1 > capacity) {
        // A range too long for the buffer first gives up frames before keepFrom, where the block's
        // reads begin, and then frames at its end.
        start = std::max(start, std::clamp(keepFrom, 0LL, last));
        end = std::min(end, start + capacity - 1);
    }
    int const count = static_cast<int>(end - start + 1);
    // A four-point read at the first frame reaches one before it, and one at the last frame
    // reaches two beyond; the zeros set here and below stand in those places.
    float* window[2] = {mStreamBuffer[0].mpBuffer + 1, mStreamBuffer[1].mpBuffer + 1};
    for (float* w : window)
        w[-1] = 0.0f;
    mpStreamer->GetFrames(window, static_cast<int>(start), count, reverse);
    for (float* w : window)
        w[count] = w[count + 1] = 0.0f;
    return {static_cast<int>(start), static_cast<int>(end)};
}

void Deck::SmoothSpeed(float platter, float* speed, int n) {
    float const* m = mSpeedSmoother.mMem.Data();
    if (mSpeedSmoother.IsInitialized() && m != nullptr) {
        using F1 = TK::Filter::FilterOrder1_NEON;
        // Works out the filter's next output by hand without touching its memory. Returning early
        // is right when settled, because a real step would write back the same values.
        float const x1 = m[F1::kX1], y1 = m[F1::kY1];
        float const y = m[F1::kB0] * platter + m[F1::kB1] * x1 - m[F1::kA1] * y1;
        // Settled: a step that leaves the state as it was gives the same output for good.
        if (SameBits(x1, platter) && SameBits(y, y1)) {
            for (int j = 0; j < n; ++j)
                speed[j] = y1;
            return;
        }
    }
    for (int j = 0; j < n; ++j)
        speed[j] = platter;
    mSpeedSmoother.Process(speed, speed, n);
}

void Deck::Process(float** out, int n) {
    if (n <= 0)
        return;
    std::size_t const bytes = sizeof(float) * static_cast<unsigned>(n);
    // A block longer than the buffers is silenced too. Position, effects and meter stay as they
    // were.
    if (mpStreamer == nullptr || mStreamNumFrames <= 0 || !mInitialized || n > mMaxBufferSize ||
        mSpeedBuffer.mpBuffer == nullptr || mStreamBuffer[0].mpBuffer == nullptr || mStepBuffer.mpBuffer == nullptr ||
        mFractionBuffer.mpBuffer == nullptr) {
        std::memset(out[0], 0, bytes);
        std::memset(out[1], 0, bytes);
        return;
    }

    // Speed and gain per sample.
    float* const speed = mSpeedBuffer.mpBuffer;
    float* const level = mLevelBuffer.mpBuffer;
    int* const steps = mStepBuffer.mpBuffer;
    float* const fractions = mFractionBuffer.mpBuffer;
    SmoothSpeed(mSpeed.load(std::memory_order_relaxed), speed, n);
    float const pitch = mPitchRatio.load(std::memory_order_relaxed);
    float const volume = mVolumeFactor.load(std::memory_order_relaxed);

    long long frameI = mFrameI.load(std::memory_order_relaxed);
    float frameF = mFrameF;

    // The block's reach: the running sum of the speeds, and the frames the
    // position steps below will actually visit, so rounding of the sum can
    // never put a read outside the window. The steps are kept for the reads.
    float sum = 0.0f, sumMin = 0.0f, sumMax = 0.0f;
    long long step = 0, stepMin = 0, stepMax = 0;
    float simF = frameF;
    // From a fraction in [0, 1] the next one is again in [0, 1], and the
    // floor of fraction + s is one of floor(s), floor(s) + 1, floor(s) + 2:
    // two comparisons instead of a floor on the chain from step to step.
    bool const bounded = simF >= 0.0f && simF <= 1.0f;
    // First what does not hang on the previous frame, four frames at a time:
    // the limited speed, its floor, and the pickup gain.
    bool const steady = PrepareSpeeds(speed, fractions, steps, pitch, n);
    if (steady) {
        float const gain = mPiezoSensFunc.Evaluate(std::fabs(speed[0])) * volume;
        for (int j = 0; j < n; ++j)
            level[j] = gain;
    } else {
        for (int j = 0; j < n; ++j)
            level[j] = mPiezoSensFunc.Evaluate(std::fabs(speed[j])) * volume;
    }
    for (int j = 0; j < n; ++j) {
        float const s = speed[j];
        sum += s;
        int whole;
        if (bounded) {
            float const a = fractions[j];
            float const t = simF + s;
            float const a1 = a + 1.0f, a2 = a + 2.0f;
            // Fraction 0.75 and speed 1.5 give a = 1 and t = 2.25. That passes a1 = 2 but not a2 =
            // 3, so the step is 2 and the new fraction 0.25.
            float const f = t >= a2 ? a2 : t >= a1 ? a1 : a;
            whole = steps[j] + (t >= a1 ? 1 : 0) + (t >= a2 ? 1 : 0);
            simF = t - f;
        } else {
            float const t = simF + s;
            float const f = std::floor(t);
            whole = static_cast<int>(f);
            simF = t - f;
        }
        step += whole;
        // Replaces the speed's floor, already used for this sample, with the step the read loop
        // will take.
        steps[j] = whole;
        fractions[j] = simF;
        // The extremes begin with the first sample rather than 0, because the position moves
        // before it is read.
        if (j == 0) {
            sumMin = sumMax = sum;
            stepMin = stepMax = step;
        } else {
            sumMin = std::min(sumMin, sum);
            sumMax = std::max(sumMax, sum);
            stepMin = std::min(stepMin, step);
            stepMax = std::max(stepMax, step);
        }
    }
    // With the margins of -2 and +3 below, the window reaches at least from stepMin - 1 to stepMax
    // + 2, the outermost frames a four-point read touches.
    long long const minI = std::min(static_cast<long long>(sumMin), stepMin + 1);
    long long const maxI = std::max(static_cast<long long>(sumMax), stepMax - 1);

    Window w = Fetch(frameI - 2 + minI, frameI + 3 + maxI, frameI + stepMin - 1, speed[n - 1] < 0.0f);
    bool const looping = mLoopMode != kLoopOff && mLoopFrames[1] > mLoopFrames[0];

    // The positions. Until a song end holds the position, the steps above are
    // the ones this loop would take; after it, the fraction starts again from 0.
    bool held = false;
    // These are the same arrays under new names. Each step and fraction has to be read before the
    // index and fraction for that sample overwrite it.
    int* const index = steps;
    float* const at = fractions;
    float const* const window[2] = {mStreamBuffer[0].mpBuffer + 1, mStreamBuffer[1].mpBuffer + 1};
    int done = 0;
    for (int j = 0; j < n; ++j) {
        if (!held) {
            frameI += steps[j];
            frameF = fractions[j];
        } else {
            float const t = frameF + speed[j];
            float const f = std::floor(t);
            frameI += static_cast<long long>(f);
            frameF = t - f;
        }

        if (looping && frameI > mLoopFrames[1]) {
            // The end frame itself still plays. In a loop from 1000 to 2000, frame 2003 continues
            // at 1003 with its fraction kept.
            frameI -= static_cast<long long>(mLoopFrames[1]) - mLoopFrames[0];
            // Besides the frames around the loop start, the window must hold
            // every frame the rest of the block reaches, whatever its direction.
            long long reach = 0, reachMin = 0, reachMax = 0;
            float rf = frameF;
            for (int r = j + 1; r < n; ++r) {
                float const rt = rf + speed[r];
                float const rfl = std::floor(rt);
                reach += static_cast<long long>(rfl);
                rf = rt - rfl;
                reachMin = std::min(reachMin, reach);
                reachMax = std::max(reachMax, reach);
            }
            long long const from = std::min(frameI - minI - 2, frameI + reachMin - 1);
            long long const to = std::max(frameI + 3 + maxI, frameI + reachMax + 2);
            // The frames so far read the window before it moves.
            Interpolate(window, index, at, done, j, out);
            // Sample j and those after it are indexed from the new window, so the next
            // interpolation has to start at j.
            done = j;
            w = Fetch(from, to, frameI + reachMin - 1, false);
        }

        // At the window's edge, normally the song's start or end, the position stops on that frame
        // without a fraction. Later samples step from there by their own speed, so a reversed
        // platter can move away again.
        if (frameI < w.start) {
            frameI = w.start;
            frameF = 0.0f;
            held = true;
        }
        if (frameI >= w.end) {
            frameI = w.end;
            frameF = 0.0f;
            held = true;
        }
        index[j] = static_cast<int>(frameI - w.start);
        at[j] = frameF;
    }
    Interpolate(window, index, at, done, n, out);
    mFrameI.store(static_cast<int>(frameI), std::memory_order_relaxed);
    mFrameF = frameF;

    float const* const dry[2] = {out[0], out[1]};
    TK::Filter::ProcessPair(mHP[0], mHP[1], dry, out, n);

    // The effects hear the raw platter speed: a stopped platter is 1 BPM.
    float bpm = mDetectedBPM.load(std::memory_order_relaxed) * pitch * mSpeed.load(std::memory_order_relaxed);
    if (!(bpm >= 1.0f) || !std::isfinite(bpm))
        bpm = 1.0f;
    // GetMeasurePos reads mFrameI, so the new position has to be stored before this call.
    mFX.SetBPM(bpm, static_cast<int>(frameI), GetMeasurePos());
    mFX.Process(out, n);

    // Muting clears the output after the effects have run, so position, filters and effects carry
    // on underneath while the meter falls.
    if (mMute.load(std::memory_order_relaxed)) {
        std::memset(out[0], 0, bytes);
        std::memset(out[1], 0, bytes);
    } else {
        for (int j = 0; j < n; ++j) {
            out[0][j] *= level[j];
            out[1][j] *= level[j];
        }
    }

    // The largest value wins whatever the order, so four lanes keep their own.
    float meter = mMeter.load(std::memory_order_relaxed) * mMeterReleaseCoeff;
    Vec4 peak = {meter, meter, meter, meter};
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        Vec4 const v = (Abs(Load4(out[0] + j)) + Abs(Load4(out[1] + j))) / 2.0f;
        peak = v > peak ? v : peak;
    }
    for (int k = 0; k < 4; ++k)
        if (peak[k] > meter)
            meter = peak[k];
    for (; j < n; ++j) {
        float const v = (std::fabs(out[0][j]) + std::fabs(out[1][j])) / 2.0f;
        if (v > meter)
            meter = v;
    }
    mMeter.store(meter, std::memory_order_relaxed);

    // MakeLoop, SyncTo and the position getters start from this index instead of searching the
    // list, so it is renewed after each rendered block.
    if (HasGrid())
        mIndexOfNearestBeat = NearestBeat(static_cast<int>(frameI));
}

}  // namespace Orbel::Tessel::FX::Zenta::Engine
