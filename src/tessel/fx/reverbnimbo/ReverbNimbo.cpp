/*
 * Runs stereo audio through a high-pass, a chain of four all-pass delay lines per channel and a
 * low-pass, then adds the dry signal. Process cuts the caller's block to the size of the scratch
 * buffers, and ProcessChunk cuts that again into short parts so that SSE code can run input and
 * output filters in one loop. The scratch buffers carry the wet signal from stage to stage, while
 * the setters leave gains, coefficients and line lengths for the next block to read.
 * SetMaxBufferSize has to come before Process can add any reverb: without scratch memory the input
 * is copied to the output.
 */
#include "tessel/fx/reverbnimbo/ReverbNimbo.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tessel/tk/FilterDesign.h"
#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::ReverbNimbo {

// Entries 0-3 belong to the left chain and 4-7 to the right; DelayEntry maps the interleaved lines
// onto this order. The lengths differ between the sides, so their echoes fall at different times.
// Entry 0 is the longest, and DecayTime derives the shared gain from it.
float const gcDelays[Stereo::kNumLines] = {0.1006349f, 0.0693197f, 0.0482312f, 0.0375737f,
                                           0.0906349f, 0.0593197f, 0.0382312f, 0.0475737f};

namespace {

float const gcReverbFloor = TK::dB2Linear(-60.0f);

// 400 dB down: inaudible, yet far above the denormal range. Values that decay
// past it become exact zeros, so a dying tail costs no more than music.
constexpr float gcTiny = 1e-20f;

// NaN compares false here and passes through unchanged.
inline float FlushTiny(float v) { return std::fabs(v) < gcTiny ? 0.0f : v; }

// Keeps a long block of silence from carrying filter state into denormals.
void FlushState(TK::Filter::FilterOrder2_NEON& filter) {
    if (!filter.IsInitialized())
        return;
    // The filter keeps coefficients and history in one block of memory; only the four history
    // slots, the last two inputs and outputs, may be touched here.
    float* m = filter.mMem.Data();
    using F = TK::Filter::FilterOrder2_NEON;
    for (int slot : {F::kX1, F::kX2, F::kY1, F::kY2})
        m[slot] = FlushTiny(m[slot]);
}

// Line index to its entry in gcDelays: even lines are the left chain.
int DelayEntry(int line) { return line % 2 == 0 ? line / 2 : 4 + line / 2; }

// Lines beyond this many entries are not built, whatever rate is passed.
constexpr float gcMaxLineEntries = 16777216.0f;

// Zero where |v| < gcTiny, lane by lane, as FlushTiny does.
inline __m128 FlushTiny4(__m128 v) {
    // Clearing the sign bit gives |v|. Lanes below the limit get an all-ones mask, which andnot
    // turns into zero; a NaN lane compares false and is kept.
    __m128 const magnitude = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(gcTiny)), v);
}

// One all-pass stage, run in place over s: y = e.x - g * x + g * e.y, where e is the entry stored
// size - 1 samples earlier in a line of two or more entries. Both indices are written back at the
// end, so the next part continues without a seam.
void ProcessLine(Stereo::DelayLine& line, float g, float* s, int n) {
    Stereo::DelayLine::XY* buf = line.mBuffer.data();
    int const size = static_cast<int>(line.mBuffer.size());
    if (size <= 0)
        return;
    int r = line.mReadIndex;
    int w = line.mWriteIndex;
    __m128 const gain = _mm_set1_ps(g);
    for (int i = 0; i < n;) {
        // While the write index trails the read index by one entry and the
        // read index is short of the end, four samples read four entries
        // ahead of the four they overwrite.
        if (w + 1 == r) {
            // The run stops at the end of the buffer and is rounded down to whole groups of four.
            // With size 10, r = 1 and 12 samples to go, it is min(12, 9) & ~3 = 8; the scalar code
            // below takes the next two samples, and the indices are then back at 0 and 1.
            int const run = std::min(n - i, size - r) & ~3;
            for (int end = i + run; i < end; i += 4, r += 4) {
                float* e = reinterpret_cast<float*>(buf + r);
                __m128 const lo = _mm_loadu_ps(e);
                __m128 const hi = _mm_loadu_ps(e + 4);
                // Entries lie in memory as x0 y0 x1 y1 and x2 y2 x3 y3; the shuffles gather the
                // four x values and the four y values.
                __m128 const ex = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
                __m128 const ey = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
                __m128 const x = _mm_loadu_ps(s + i);
                __m128 const y = FlushTiny4(_mm_add_ps(_mm_sub_ps(ex, _mm_mul_ps(gain, x)), _mm_mul_ps(gain, ey)));
                // The stores begin one entry (two floats) before r, at the write index. They
                // overlap entries that were just read, so both loads must come first.
                _mm_storeu_ps(e - 2, _mm_unpacklo_ps(x, y));
                _mm_storeu_ps(e + 2, _mm_unpackhi_ps(x, y));
                _mm_storeu_ps(s + i, y);
            }
            // When r wraps to 0, w stays on the last entry. The test above then fails, and the
            // scalar code handles the one sample that reads entry 0 and writes the last entry.
            w = r - 1;
            if (r == size)
                r = 0;
            if (i >= n)
                break;
        }
        float const x = s[i];
        Stereo::DelayLine::XY const e = buf[r];
        float const y = FlushTiny(e.x - g * x + g * e.y);
        buf[w] = {x, y};
        // The write index trails the read index by one.
        w = r;
        r = r + 1 == size ? 0 : r + 1;
        s[i] = y;
        ++i;
    }
    line.mReadIndex = r;
    line.mWriteIndex = w;
}

using Biquad = TK::Filter::FilterOrder2_NEON;

// One slot of two filters' memories: the first in lane 0, the second in lane 1.
inline __m128 Pair(float const* l, float const* r, int slot) { return _mm_setr_ps(l[slot], r[slot], 0.0f, 0.0f); }

// l.Process(inL, outL, n) and r.Process(inR, outR, n) side by side.
void ProcessPair(Biquad& l, Biquad& r, float const* inL, float const* inR, float* outL, float* outR, int n) {
    // The vector path reads the filters' memory directly, so both must be initialised; otherwise
    // each filter's own Process decides what happens.
    if (!l.IsInitialized() || !r.IsInitialized()) {
        l.Process(inL, outL, n);
        r.Process(inR, outR, n);
        return;
    }
    float* ml = l.mMem.Data();
    float* mr = r.mMem.Data();
    __m128 const b0 = Pair(ml, mr, Biquad::kB0), b1 = Pair(ml, mr, Biquad::kB1), b2 = Pair(ml, mr, Biquad::kB2);
    __m128 const a1 = Pair(ml, mr, Biquad::kA1), a2 = Pair(ml, mr, Biquad::kA2);
    __m128 x1 = Pair(ml, mr, Biquad::kX1), x2 = Pair(ml, mr, Biquad::kX2);
    __m128 y1 = Pair(ml, mr, Biquad::kY1), y2 = Pair(ml, mr, Biquad::kY2);
    for (int i = 0; i < n; ++i) {
        __m128 const x = _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i));
        // The direct form y = b0*x + b1*x1 + b2*x2 - a1*y1 - a2*y2 in both lanes. Inputs are
        // loaded before anything is stored, so a channel can be filtered in place.
        __m128 const y =
            _mm_sub_ps(_mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)), _mm_mul_ps(b2, x2)),
                                  _mm_mul_ps(a1, y1)),
                       _mm_mul_ps(a2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        _mm_store_ss(outL + i, y);
        _mm_store_ss(outR + i, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    alignas(16) float v[4][4];
    _mm_store_ps(v[0], x1);
    _mm_store_ps(v[1], x2);
    _mm_store_ps(v[2], y1);
    _mm_store_ps(v[3], y2);
    // Writing the history back lets the next call continue from here, whether it comes through
    // this function, ProcessQuad or the filter's own Process.
    for (int c = 0; c < 2; ++c) {
        float* m = c == 0 ? ml : mr;
        m[Biquad::kX1] = v[0][c];
        m[Biquad::kX2] = v[1][c];
        m[Biquad::kY1] = v[2][c];
        m[Biquad::kY2] = v[3][c];
    }
}

// Four filters side by side, filter k in lane k.
void ProcessQuad(Biquad* const* f, float const* const* in, float* const* out, int n) {
    // One uninitialised filter sends all four down the plain path, before any state has been
    // changed.
    for (int k = 0; k < 4; ++k)
        if (!f[k]->IsInitialized()) {
            for (int j = 0; j < 4; ++j)
                f[j]->Process(in[j], out[j], n);
            return;
        }
    float* m[4] = {f[0]->mMem.Data(), f[1]->mMem.Data(), f[2]->mMem.Data(), f[3]->mMem.Data()};
    auto lanes = [&m](int slot) { return _mm_setr_ps(m[0][slot], m[1][slot], m[2][slot], m[3][slot]); };
    __m128 const b0 = lanes(Biquad::kB0), b1 = lanes(Biquad::kB1), b2 = lanes(Biquad::kB2);
    __m128 const a1 = lanes(Biquad::kA1), a2 = lanes(Biquad::kA2);
    __m128 x1 = lanes(Biquad::kX1), x2 = lanes(Biquad::kX2), y1 = lanes(Biquad::kY1), y2 = lanes(Biquad::kY2);
    for (int i = 0; i < n; ++i) {
        // Puts one sample of each stream into lanes 0 to 3. All four are read before any output is
        // written, so filters 2 and 3 can work in place.
        __m128 const x = _mm_movelh_ps(_mm_unpacklo_ps(_mm_load_ss(in[0] + i), _mm_load_ss(in[1] + i)),
                                       _mm_unpacklo_ps(_mm_load_ss(in[2] + i), _mm_load_ss(in[3] + i)));
        __m128 const y =
            _mm_sub_ps(_mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)), _mm_mul_ps(b2, x2)),
                                  _mm_mul_ps(a1, y1)),
                       _mm_mul_ps(a2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        alignas(16) float v[4];
        _mm_store_ps(v, y);
        for (int k = 0; k < 4; ++k)
            out[k][i] = v[k];
    }
    alignas(16) float v[4][4];
    _mm_store_ps(v[0], x1);
    _mm_store_ps(v[1], x2);
    _mm_store_ps(v[2], y1);
    _mm_store_ps(v[3], y2);
    for (int k = 0; k < 4; ++k) {
        m[k][Biquad::kX1] = v[0][k];
        m[k][Biquad::kX2] = v[1][k];
        m[k][Biquad::kY1] = v[2][k];
        m[k][Biquad::kY2] = v[3][k];
    }
}

}  // namespace

Stereo::~Stereo() {
    if (mInitialized)
        Deinitialize();
}

// Builds the lines from whatever rate is already set. Scratch memory is not allocated here; it
// comes from SetMaxBufferSize.
void Stereo::Initialize() {
    for (auto& f : mInputFilter)
        f.Initialize();
    for (auto& f : mOutputFilter)
        f.Initialize();
    UpdateDelayLines();
    mInitialized = true;
}

void Stereo::Deinitialize() {
    for (auto& line : mLines) {
        // Swapping with an empty vector gives the memory back, which clear() would not promise.
        // ProcessLine returns at once for a line left empty like this.
        std::vector<DelayLine::XY>().swap(line.mBuffer);
        line.mReadIndex = 1;
        line.mWriteIndex = 0;
    }
    for (auto& f : mInputFilter)
        f.Deinitialize();
    for (auto& f : mOutputFilter)
        f.Deinitialize();
    // With the scratch buffers gone, Process passes audio through until SetMaxBufferSize allocates
    // them again.
    for (auto& s : mScratch)
        s.Free();
    mInitialized = false;
}

void Stereo::UpdateDelayLines() {
    for (int k = 0; k < kNumLines; ++k) {
        float const length = mSampleRate > 0.0f ? mSampleRate * gcDelays[DelayEntry(k)] + 0.5f : 0.0f;
        // The limit is applied while the value is still a float, because converting one too large
        // for the integer type is undefined.
        auto const delay = static_cast<std::size_t>(std::fmin(length, gcMaxLineEntries));
        DelayLine& line = mLines[k];
        line.mBuffer.resize(delay + 1);
        // A single-entry line has no index 1, so both indices start at 0.
        line.mReadIndex = line.mBuffer.size() > 1 ? 1 : 0;
        line.mWriteIndex = 0;
    }
}

void Stereo::UpdateOutputFilters() {
    if (!(mSampleRate > 0.0f))
        return;
    // Below Nyquist whatever the rate.
    float const freq = std::fmin(2000.0f + 18000.0f * mColor, 0.49f * mSampleRate);
    float b[3], a[2];
    TK::Filter::MakeRBJLowPass(b, a, 1.0f, freq, 0.7f, mSampleRate);
    for (auto& f : mOutputFilter)
        f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
}

// mSampleRate is stored first because both update helpers read it. Without a positive rate the
// filters keep their old coefficients.
void Stereo::SetSampleRate(float hz) {
    mSampleRate = hz;
    UpdateDelayLines();
    if (hz > 0.0f) {
        float b[3], a[2];
        TK::Filter::MakeRBJHighPass(b, a, 1.0f, 150.0f, 0.7f, hz);
        for (auto& f : mInputFilter)
            f.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    }
    UpdateOutputFilters();
}

void Stereo::SetMaxBufferSize(int n) {
    mBlockSize = n;
    // A size of zero or less frees the scratch buffers, which turns Process into a plain copy.
    std::size_t const size = n > 0 ? static_cast<std::size_t>(n) : 0;
    for (auto& s : mScratch)
        s.Allocate(size);
}

// Silences the tail but keeps line lengths, gains and coefficients. The scratch buffers need no
// clearing, as the input filters fill them before they are read.
void Stereo::Reset() {
    for (auto& line : mLines) {
        std::fill(line.mBuffer.begin(), line.mBuffer.end(), DelayLine::XY{});
        line.mReadIndex = line.mBuffer.size() > 1 ? 1 : 0;
        line.mWriteIndex = 0;
    }
    for (auto& f : mInputFilter)
        f.Reset();
    for (auto& f : mOutputFilter)
        f.Reset();
}

void Stereo::DecayTime(float seconds) {
    if (std::isnan(seconds))
        return;
    mAllPassGain = seconds > 0.0f ? FlushTiny(std::pow(gcReverbFloor, gcDelays[0] / seconds)) : 0.0f;
}

void Stereo::Mix(float wet) {
    // Written as a negated test so that NaN also becomes 0.
    if (!(wet >= 0.0f))
        wet = 0.0f;
    if (wet > 1.0f)
        wet = 1.0f;
    // Square roots keep wet² + dry² at 1, so the summed power of unrelated signals stays level
    // across the range. Mix(0.36f) gives gains of 0.6 wet and 0.8 dry.
    mWetGain = std::sqrt(wet);
    mDryGain = std::sqrt(1.0f - wet);
}

void Stereo::Color(float color) {
    if (std::isnan(color))
        return;
    color = std::clamp(color, 0.0f, 1.0f);
    // The cube gives the lower part of the control finer steps in cutoff. The comparison below is
    // between cubed values, and an unchanged one skips the filter design.
    float const c = color * color * color;
    if (c == mColor)
        return;
    mColor = c;
    UpdateOutputFilters();
}

void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    if (mScratch[0].mpBuffer == nullptr || mScratch[1].mpBuffer == nullptr || mBlockSize <= 0) {
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c])
                std::memmove(out[c], in[c], sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    // The scratch buffers hold one block; a longer call is taken in pieces.
    for (int done = 0; done < n; done += mBlockSize) {
        int const chunk = std::min(mBlockSize, n - done);
        ProcessChunk(in[0] + done, in[1] + done, out[0] + done, out[1] + done, chunk);
    }
}

// The block in parts: the input filters run on one part side by side with
// the output filters on the part before, four lanes in one loop, so the two
// pairs' recursions overlap. Every filter still takes its samples in order.
void Stereo::ProcessChunk(float const* inL, float const* inR, float* outL, float* outR, int n) {
    float* s[2] = {mScratch[0].mpBuffer, mScratch[1].mpBuffer};
    float const g = mAllPassGain;
    float const wet = mWetGain;
    float const dry = mDryGain;
    // Rounds up, and the loop makes one pass more than there are parts so the last part gets its
    // output filtering. For n = 80 there are 3 parts and 4 passes: m is 32, 32, 16, 0 and pm is 0,
    // 32, 32, 16.
    int const parts = (n + kPart - 1) / kPart;
    for (int c = 0; c <= parts; ++c) {
        int const at = c * kPart;
        int const m = c < parts ? std::min(kPart, n - at) : 0;
        int const before = at - kPart;
        int const pm = c > 0 ? std::min(kPart, n - before) : 0;
        int const both = std::min(m, pm);
        if (both > 0) {
            // Input filters write the current part of the scratch buffers while output filters
            // work in place on the previous one, so the ranges never overlap.
            Biquad* f[4] = {&mInputFilter[0], &mInputFilter[1], &mOutputFilter[0], &mOutputFilter[1]};
            float const* from[4] = {inL + at, inR + at, s[0] + before, s[1] + before};
            float* to[4] = {s[0] + at, s[1] + at, s[0] + before, s[1] + before};
            ProcessQuad(f, from, to, both);
        }
        // Happens on the first pass only, when no earlier part exists; later passes always have a
        // full part waiting, so both equals m.
        if (m > both)
            ProcessPair(mInputFilter[0], mInputFilter[1], inL + at + both, inR + at + both, s[0] + at + both,
                        s[1] + at + both, m - both);
        // Finishes the previous part when the current one is shorter or absent, as on the last two
        // passes of the n = 80 example.
        if (pm > both)
            ProcessPair(mOutputFilter[0], mOutputFilter[1], s[0] + before + both, s[1] + before + both,
                        s[0] + before + both, s[1] + before + both, pm - both);
        // Runs after the input filters have filled this part. Ascending k takes each channel
        // through its four stages in series, with even lines on the left buffer and odd lines on
        // the right. Wet gain is applied before the low-pass.
        if (m > 0) {
            // Each stage depends only on its own past, so the chains can run line by line.
            for (int k = 0; k < kNumLines; ++k)
                ProcessLine(mLines[k], g, s[k % 2] + at, m);
            for (float* p : s)
                for (int i = at; i < at + m; ++i)
                    p[i] = FlushTiny(p[i] * wet);
        }
        // Output trails input by one part, so with in and out the same buffer the samples
        // overwritten here have already been through the input filters. The dry value is read in
        // the same statement that replaces it.
        for (int i = before; i < before + pm; ++i) {
            outL[i] = inL[i] * dry + FlushTiny(s[0][i]);
            outR[i] = inR[i] * dry + FlushTiny(s[1][i]);
        }
    }
    for (auto& f : mInputFilter)
        FlushState(f);
    for (auto& f : mOutputFilter)
        FlushState(f);
}

}  // namespace Orbel::Tessel::FX::ReverbNimbo
