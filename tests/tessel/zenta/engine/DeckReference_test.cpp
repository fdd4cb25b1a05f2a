// The deck against its arithmetic written out plainly, frame after frame:
// speeds that ramp, settle, reverse and stop, pitch, loops, song ends, every
// block size, compared bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/Filters.h"
#include "tessel/zenta/engine/Deck.h"

using Orbel::Tessel::FX::Zenta::Engine::Deck;
using Orbel::Tessel::FX::Zenta::Engine::Streamer;
using F1 = Orbel::Tessel::TK::Filter::FilterOrder1_NEON;

namespace {

constexpr float kRate = 44100.0f;
constexpr int kMaxBlock = 256;

// Each sample is a hash of its frame and side alone, so the deck and the reference can fetch
// different windows and still see the same song, while a read one frame off changes the bits.
class NoiseSong final : public Streamer {
public:
    explicit NoiseSong(int frames) : mFrames(frames) {}
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    int GetFrames(float** out, int start, int frames, bool) override {
        for (int k = 0; k < frames; ++k) {
            out[0][k] = Value(start + k, 1u);
            out[1][k] = Value(start + k, 2u);
        }
        return frames;
    }
    static float Value(int frame, std::uint32_t side) {
        // Unsigned arithmetic wraps by definition, which keeps the song identical from run to run.
        std::uint32_t h = static_cast<std::uint32_t>(frame) * 2654435761u ^ side * 40503u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // The shift leaves 24 bits, which a float holds exactly, so results lie in [-1, 1): 0
        // gives -1 and 8388608 gives 0.
        return static_cast<float>(h >> 8) / 8388608.0f - 1.0f;
    }

private:
    int mFrames;
};

float ClampSpeed(float s) {
    // NaN fails its own comparison and becomes a stop. Infinities fall to the limits below, and
    // only values near +1 snap: 0.9995 becomes 1, -0.9995 stays.
    if (!(s == s))
        return 0.0f;
    if (s <= -10.0f)
        return -10.0f;
    if (s >= 10.0f)
        return 10.0f;
    if (std::fabs(1.0f - s) < 0.001f)
        return 1.0f;
    return s;
}

// Stricter than ==: +0 and -0 differ here, and a NaN equals a NaN of the same bits.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The deck's block, one frame at a time, on the deck's own coefficients,
// curve and loop; its own state and read window.
struct ReferenceDeck {
    // The position is frameI + frameF. The fraction normally stays below 1 but can round up to
    // exactly 1, see the step in Process.
    long long frameI = 0;
    float frameF = 0.0f;
    float smoothX1 = 0.0f, smoothY1 = 0.0f;
    float hpX1[2] = {0.0f, 0.0f}, hpY1[2] = {0.0f, 0.0f};
    float meter = 0.0f;
    // Ten frames per output frame at the speed limit, plus margins: 10 * 257 + 6 = 2576. The
    // windows add three slots, one before the frames and two after, for the interpolation's outer
    // neighbours.
    int capacity = 10 * (kMaxBlock + 1) + 6;
    std::vector<float> window[2] = {std::vector<float>(capacity + 3), std::vector<float>(capacity + 3)};
    int start = 0, end = -1;
    // Counted per output frame, not per event, so the test can prove that its script reached the
    // loop and the song's ends.
    int wraps = 0, holds = 0;

    // Loads the inclusive range from..to, limited to the song, which must have at least one frame
    // or the clamp bounds would cross. If the range exceeds the capacity, frames below keepFrom
    // are given up first, then the far end.
    void Fetch(Streamer& song, long long from, long long to, long long keepFrom) {
        long long const last = song.GetNumFrames() - 1;
        from = std::clamp(from, 0LL, last);
        to = std::clamp(to, from, last);
        if (to - from + 1 > capacity) {
            from = std::max(from, std::clamp(keepFrom, 0LL, last));
            to = std::min(to, from + capacity - 1);
        }
        int const count = static_cast<int>(to - from + 1);
        float* w[2] = {window[0].data() + 1, window[1].data() + 1};
        for (float* p : w)
            p[-1] = 0.0f;
        song.GetFrames(w, static_cast<int>(from), count, false);
        // Two zeros after the last frame and one before the first let a position on either edge
        // read all four points without leaving the buffer.
        for (float* p : w)
            p[count] = p[count + 1] = 0.0f;
        start = static_cast<int>(from);
        end = static_cast<int>(to);
    }

    void Process(Deck& deck, Streamer& song, float** out, int n) {
        // Coefficients come from the deck, so the comparison covers the arithmetic and not the
        // filter design. It also follows a test that overwrites them.
        float const* sm = deck.mSpeedSmoother.mMem.mpBuffer;
        float const platter = deck.mSpeed.load();
        std::vector<float> speed(n), level(n);
        for (int j = 0; j < n; ++j) {
            // First-order recurrence over a platter speed that is constant within the block. At j
            // = 0, smoothX1 still holds the previous block's speed, so a change ramps in from
            // there.
            float const y = sm[F1::kB0] * platter + sm[F1::kB1] * smoothX1 - sm[F1::kA1] * smoothY1;
            smoothX1 = platter;
            smoothY1 = y;
            speed[j] = y;
        }
        float const pitch = deck.mPitchRatio.load();
        float const volume = deck.mVolumeFactor.load();

        // A dry run of the block to size the read window before any frame is read. The float sum
        // and the whole-frame steps are both tracked because rounding can set them apart.
        float sum = 0, sumMin = 0, sumMax = 0, simF = frameF;
        long long step = 0, stepMin = 0, stepMax = 0;
        for (int j = 0; j < n; ++j) {
            float const s = ClampSpeed(speed[j] * pitch);
            speed[j] = s;
            level[j] = deck.mPiezoSensFunc.Evaluate(std::fabs(s)) * volume;
            sum += s;
            float const t = simF + s;
            float const f = std::floor(t);
            // With frameF 0 and speed -1e-10 the floor is -1 and the fraction rounds to 1, so the
            // position is one frame lower plus 1. The next step gives floor 1 and fraction 0, back
            // where it began.
            step += static_cast<long long>(f);
            simF = t - f;
            sumMin = j == 0 ? sum : std::min(sumMin, sum);
            sumMax = j == 0 ? sum : std::max(sumMax, sum);
            stepMin = j == 0 ? step : std::min(stepMin, step);
            stepMax = j == 0 ? step : std::max(stepMax, step);
        }
        // The cast truncates toward zero, so stepMin + 1 guards the low side: with the -2 below,
        // the window starts no later than one frame before the lowest position. Likewise stepMax -
        // 1 + 3 leaves two frames after the highest. Four frames at speed 1 give 1 and 4, a window
        // of frameI - 1 to frameI + 7.
        long long const minI = std::min(static_cast<long long>(sumMin), stepMin + 1);
        long long const maxI = std::max(static_cast<long long>(sumMax), stepMax - 1);
        Fetch(song, frameI - 2 + minI, frameI + 3 + maxI, frameI + stepMin - 1);
        int const* loop = deck.mLoopFrames;
        bool const looping = deck.mLoopMode != Deck::kLoopOff && loop[1] > loop[0];

        for (int j = 0; j < n; ++j) {
            // Must repeat the dry run's operations exactly, or the position could leave the window
            // that was sized from it.
            float const t = frameF + speed[j];
            float const f = std::floor(t);
            frameI += static_cast<long long>(f);
            frameF = t - f;
            // The end frame itself still plays: with a loop from s to e, e + 1 becomes s + 1. The
            // fraction is kept, so the motion stays even across the jump.
            if (looping && frameI > loop[1]) {
                frameI -= static_cast<long long>(loop[1]) - loop[0];
                ++wraps;
                // The jump leaves the old window behind, so the rest of the block is walked again
                // from here. Starting the extremes at 0 keeps the current frame inside the new
                // window.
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
                Fetch(song, std::min(frameI - minI - 2, frameI + reachMin - 1),
                      std::max(frameI + 3 + maxI, frameI + reachMax + 2), frameI + reachMin - 1);
            }
            // Past the window the position is pinned to its edge with no fraction, so the output
            // is that one frame. The last frame counts as past, since a fraction there would blend
            // into the zeros.
            if (frameI < start)
                frameI = start, frameF = 0.0f, ++holds;
            if (frameI >= end)
                frameI = end, frameF = 0.0f, ++holds;
            long long const k = frameI - start;
            float const x = frameF;
            for (int c = 0; c < 2; ++c) {
                float const* w = window[c].data() + 1;
                float const p0 = w[k - 1], p1 = w[k], p2 = w[k + 1], p3 = w[k + 2];
                // Catmull-Rom in nested form: x = 0 yields p1 and x = 1 yields p2. The grouping
                // matters, because another order of the same terms may round differently and fail
                // the bit comparison.
                out[c][j] = p1 + x * (0.5f * (p2 - p0) + x * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
                                                              x * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
            }
        }

        for (int c = 0; c < 2; ++c) {
            float const* hp = deck.mHP[c].mMem.mpBuffer;
            for (int j = 0; j < n; ++j) {
                float const y = hp[F1::kB0] * out[c][j] + hp[F1::kB1] * hpX1[c] - hp[F1::kA1] * hpY1[c];
                // The unfiltered sample has to be saved before the output overwrites it in place.
                hpX1[c] = out[c][j];
                hpY1[c] = y;
                out[c][j] = y;
            }
        }
        // A flat equaliser and no effect: the section leaves the signal alone.
        bool const mute = deck.mMute.load();
        // Mute acts after the filter, whose state therefore keeps running and is current when the
        // sound returns.
        for (int j = 0; j < n; ++j)
            for (int c = 0; c < 2; ++c)
                out[c][j] = mute ? 0.0f : out[c][j] * level[j];
        // One release step per block, whatever its size, taken before the new peaks so that a peak
        // in this block shows undiminished.
        meter *= deck.mMeterReleaseCoeff;
        for (int j = 0; j < n; ++j) {
            float const v = (std::fabs(out[0][j]) + std::fabs(out[1][j])) / 2.0f;
            if (v > meter)
                meter = v;
        }
    }
};

// Per block: platter speed, pitch, and now and then a jump or a loop.
struct Control {
    float platter, pitch;
    int jumpTo;  // -1: none
    // Compared with the deck's current mode, so a loop is made only on a change or after a jump
    // has ended the last one.
    Deck::LoopMode loop;
    bool mute;
    int blocks;
};

// Runs the script on a deck over a noise song and on the reference, block
// sizes 4..256 (odd ones too) in a scrambled order, and compares every block.
void ExpectScriptMatches(std::vector<Control> const& script, bool rawSpeed, int minWraps, int minHolds) {
    NoiseSong song(60000);
    Deck deck;
    deck.Initialize();
    deck.SetSampleRate(kRate);
    deck.SetMaxBufferSize(kMaxBlock);
    // No grid is set, so loop lengths rest on this tempo: a beat is 44100 * 60 / 120 = 22050
    // frames.
    deck.SetDetectedBPM(120.0f);
    if (rawSpeed)
        deck.mSpeedSmoother.SetCoeffsZ(1.0f, 0.0f, 0.0f);
    deck.LoadSong(&song);
    ReferenceDeck ref;

    std::vector<int> sizes;
    for (int n = 4; n <= kMaxBlock; n += 4)
        sizes.push_back(n);
    // Blocks with frames left after the last whole four.
    for (int n : {5, 6, 7, 129, 255})
        sizes.push_back(n);
    int block = 0;
    for (std::size_t c = 0; c < script.size(); ++c) {
        Control const& k = script[c];
        deck.SetPlatterSpeed(k.platter);
        deck.SetPitchSliderValue(k.pitch);
        deck.Mute(k.mute);
        // The jump resets only the position; smoother, filter and meter carry on in the reference,
        // and the deck must do the same to match. It comes before MakeLoop because a seek ends a
        // running loop.
        if (k.jumpTo >= 0) {
            deck.SetFrame(k.jumpTo);
            ref.frameI = k.jumpTo;
            ref.frameF = 0.0f;
        }
        if (k.loop != deck.mLoopMode)
            deck.MakeLoop(k.loop);
        for (int r = 0; r < k.blocks; ++r, ++block) {
            // There are 69 sizes and 37 shares no factor with 69, so 69 blocks in a row all
            // differ: the first three are 4, 152 and 24.
            int const n = sizes[static_cast<std::size_t>(block * 37) % sizes.size()];
            SCOPED_TRACE(testing::Message() << "control " << c << " block " << block << " of " << n);
            Orbel::Tessel::TK::AlignedBuffer<float> l(kMaxBlock), rr(kMaxBlock);
            std::vector<float> el(n), er(n);
            float* out[2] = {l.mpBuffer, rr.mpBuffer};
            float* expect[2] = {el.data(), er.data()};
            // Runs before the deck, so it works from the settings and loop the deck holds on
            // entering the block.
            ref.Process(deck, song, expect, n);
            {
                // The inner braces confine the guard to the deck's own call; the reference
                // allocates vectors and must stay outside.
                orbel::test::RealtimeGuard guard;
                deck.Process(out, n);
            }
            for (int j = 0; j < n; ++j) {
                ASSERT_TRUE(SameBits(l.mpBuffer[j], el[j])) << "left " << j << ": " << l.mpBuffer[j] << " " << el[j];
                ASSERT_TRUE(SameBits(rr.mpBuffer[j], er[j])) << "right " << j;
            }
            // Comparing the state as well exposes a drift that a muted or held block would not
            // show in its samples.
            ASSERT_EQ(deck.GetFrame(), ref.frameI);
            ASSERT_TRUE(SameBits(deck.mFrameF, ref.frameF));
            ASSERT_TRUE(SameBits(deck.GetMeterValue(), ref.meter));
        }
    }
    // The script reached what it is for.
    EXPECT_GE(ref.wraps, minWraps);
    EXPECT_GE(ref.holds, minHolds);
}

}  // namespace

// The first 45 blocks play near normal speed, then the controls change quickly. The jump to 59700
// leaves 299 frames before the last one, 59999, so 1.37 runs into it. In the 1/4 loop 9.5 * 1.2 =
// 11.4 is cut to 10, fast enough to wrap repeatedly.
TEST(Deck, BlocksMatchTheFrameByFrameArithmeticBitForBit) {
    // Smoothed speeds: ramps, a long settled run, reversals, stops, song ends
    // at fractional speeds, loops at slow and fast speeds.
    ExpectScriptMatches({{1.0f, 1.0f, -1, Deck::kLoopOff, false, 3},
                         {1.0f, 1.0f, -1, Deck::kLoopOff, false, 40},
                         {1.0f, 1.06f, -1, Deck::kLoopOff, false, 2},
                         {0.5f, 1.06f, -1, Deck::kLoopOff, false, 2},
                         {-1.3f, 1.0f, -1, Deck::kLoopOff, false, 2},
                         {-0.2f, 1.0f, -1, Deck::kLoopOff, false, 2},
                         {0.0f, 1.0f, -1, Deck::kLoopOff, false, 2},
                         {2.7f, 0.94f, -1, Deck::kLoopOff, false, 2},
                         {1.37f, 1.0f, 59700, Deck::kLoopOff, false, 3},  // into the song's end, held there
                         {-2.3f, 1.0f, -1, Deck::kLoopOff, false, 3},     // turning back inside a block
                         {-2.3f, 1.0f, 300, Deck::kLoopOff, false, 3},    // and held at its start
                         {1.0f, 1.02f, 20000, Deck::kLoop1_8, false, 2},
                         {1.0f, 1.02f, -1, Deck::kLoop1_8, false, 25},
                         {-1.0f, 1.0f, -1, Deck::kLoop1_8, true, 2},
                         {9.5f, 1.2f, -1, Deck::kLoop1_4, false, 12},
                         {1.0f, 1.0f, 30000, Deck::kLoopOff, false, 4}},
                        false, 3, 2);
}

// With the smoother passing its input, the speeds reach the stepping code exactly as listed. -12
// is cut to -10, and 0.75 * 14 = 10.5 to 10. Moving back at -0.6 leaves the loop without a wrap,
// as only the end is tested; 3.3 then runs forward through it.
TEST(Deck, UnsmoothedSpeedsMatchTheFrameByFrameArithmeticBitForBit) {
    // Raw speeds: a tiny reverse speed rounds the fraction up to 1, speeds
    // next to 1 snap to it, the limits, and a loop entered backwards.
    ExpectScriptMatches({{-1e-10f, 1.0f, 5000, Deck::kLoopOff, false, 2},
                         {1e-10f, 1.0f, -1, Deck::kLoopOff, false, 1},
                         {0.9995f, 1.0f, -1, Deck::kLoopOff, false, 2},
                         {-12.0f, 1.0f, -1, Deck::kLoopOff, false, 2},
                         {0.75f, 14.0f, -1, Deck::kLoopOff, false, 2},
                         {-0.6f, 1.0f, 40000, Deck::kLoop1_4, false, 3},
                         {3.3f, 1.0f, -1, Deck::kLoop1_4, false, 16},
                         {1.0f, 1.0f, 59900, Deck::kLoopOff, false, 2}},
                        true, 1, 1);
}
