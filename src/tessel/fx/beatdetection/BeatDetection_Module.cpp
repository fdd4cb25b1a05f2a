/*
 * Finds the tempo and beat positions of a recording from how its spectrum changes over time. Feed
 * mixes the stereo input to mono in a ring, and MakeHop turns each 1024-sample frame, 128 samples
 * after the last, into one onset value and one kick-band value. ExtractBeats scores tempo and
 * phase pairs in overlapping segments of that curve, links one pair per segment into the best
 * path, fills in the beats between them and lets CheckPhase move the grid by half a beat.
 * Initialize and the sample rate must come before Feed, because setting the rate or length
 * restarts the curve.
 */
#include "tessel/fx/beatdetection/BeatDetection_Module.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace Orbel::Tessel::FX::BeatDetection {

namespace {

// Tempo cases start at 75 BPM and rise by 0.2, so the last one, case 374, is 149.8 BPM.
int const gcBPMCases = 375;
int const gcKeptTempi = 15;
int const gcKeptPhases = 10;

struct TType {
    float position;  // absolute hop of the segment's first beat
    float score;
};

// One tempo case within a segment, with a score for each hop its first beat could fall on.
struct RType {
    float period;  // hops per beat
    std::vector<TType> phases;
};

struct Candidate {
    float period;
    float position;
    float score;
};

// Best total of any path ending at a candidate, and the index of the candidate it came from in the
// previous segment.
struct Score {
    float pathScore;
    int predecessor;
};

// A case without phases ranks below every scored one, so KeepBest cuts it first.
float FirstScore(RType const& r) {
    return r.phases.empty() ? -std::numeric_limits<float>::infinity() : r.phases.front().score;
}

// Ties keep the earlier phase and the earlier tempo case, so silence gives one
// fixed answer.
void KeepBest(std::vector<RType>& list, int tempi, int phases) {
    for (auto& r : list) {
        auto const keep = std::min<std::size_t>(static_cast<std::size_t>(phases), r.phases.size());
        // partial_sort is not stable, so the position compare is what settles equal scores. This
        // also puts each case's best phase in front, where FirstScore reads it for the sort below.
        std::partial_sort(r.phases.begin(), r.phases.begin() + static_cast<std::ptrdiff_t>(keep), r.phases.end(),
                          [](TType const& a, TType const& b) {
                              return a.score > b.score || (a.score == b.score && a.position < b.position);
                          });
        r.phases.resize(keep);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](RType const& a, RType const& b) { return FirstScore(a) > FirstScore(b); });
    list.resize(std::min<std::size_t>(static_cast<std::size_t>(tempi), list.size()));
}

// Strongest kick-band flux within two hops of a position: the grid and the
// onsets may sit a hop or two apart.
float LowPeakNear(float const* low, int count, float position) {
    int const centre = static_cast<int>(std::lround(position));
    float peak = 0.0f;
    // The window is clipped to the array, so a position well past the end runs no iteration and
    // counts as 0.
    for (int h = std::max(centre - 2, 0); h <= std::min(centre + 2, count - 1); ++h)
        peak = std::max(peak, low[h]);
    return peak;
}

// Onset strength alone cannot tell the beat from the off-beat when off-beat
// bass, open hats or chords are louder than the kick. The kick band can: when
// the points halfway between the beats carry clearly more of it over the whole
// song, the grid moves by half a beat. Otherwise it stays exactly as found.
void CheckPhase(std::vector<Candidate>& list, float const* low, int count) {
    float const kRatio = 1.5f;
    double onBeat = 0.0;
    double offBeat = 0.0;
    for (auto const& c : list) {
        onBeat += LowPeakNear(low, count, c.position);
        offBeat += LowPeakNear(low, count, c.position + 0.5f * c.period);
    }
    if (list.empty() || !(offBeat > 0.0) || !(offBeat > kRatio * onBeat))
        return;

    // Taken before the shift: the half-beat point ahead of the old first beat. With a first beat
    // at hop 100 and a period of 172 it is hop 14 and becomes the new first beat; with a first
    // beat at 50 it is -36 and is left out.
    float const first = list.front().position - 0.5f * list.front().period;
    for (auto& c : list)
        c.position += 0.5f * c.period;
    // The shift can carry the last beats past the end of the curve. One beat is always left, so
    // front() stays valid below.
    while (list.size() > 1 && !(list.back().position < static_cast<float>(count)))
        list.pop_back();
    if (first >= 0.0f)
        list.insert(list.begin(), {list.front().period, first, -1.0f});
}

}  // namespace

Module::Module() : mFFT(kFrameSize) {}

Module::~Module() = default;

void Module::Initialize() {
    mWindow.Allocate(kFrameSize);
    mRing.Allocate(kFrameSize);
    // Two floats more than the frame, room for 513 pairs of real and imaginary parts.
    mTransform.Allocate(kFrameSize + 2);
    mPrevSpectrum.Allocate(kBins);
    // All or nothing: if one buffer is missing the others are freed and mInitialized stays false,
    // which makes Feed return at once.
    if (mWindow.Data() == nullptr || mRing.Data() == nullptr || mTransform.Data() == nullptr ||
        mPrevSpectrum.Data() == nullptr) {
        Deinitialize();
        return;
    }
    // Hann window, zero at both ends, so that cutting the signal into frames does not smear energy
    // across the spectrum.
    mWindow[0] = 0.0f;
    for (int i = 1; i < kFrameSize; ++i) {
        mWindow[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kFrameSize - 1)));
    }
    mInitialized = true;
}

void Module::Deinitialize() {
    mWindow.Free();
    mRing.Free();
    mTransform.Free();
    mPrevSpectrum.Free();
    mOnsetFunction.clear();
    mOnsetFunction.shrink_to_fit();
    mLowOnsetFunction.clear();
    mLowOnsetFunction.shrink_to_fit();
    mInitialized = false;
}

void Module::SetInputSampleRate(float sr) {
    mInputSampleRate = sr;
    if (sr > 0.0f) {
        // At 44100 Hz a bin is about 43.07 Hz wide. The onset then uses bins 2 to 347, the kick
        // band bins 1 to 3, a segment is 2756 hops and a step 1034.
        float const binWidth = sr * (1.0f / kFrameSize);
        mFirstBin = static_cast<int>(std::min(100.0f / binWidth, static_cast<float>(kBins)));
        if (mFirstBin <= 0)
            mFirstBin = 1;
        mLastBin = static_cast<int>(std::min(15000.0f / binWidth, static_cast<float>(kBins - 1)));
        // The upper clamp keeps the bin index inside mPrevLow.
        mLowBins = std::clamp(static_cast<int>(150.0f / binWidth) + 1, 1, kLowBinsMax);
        mSegmentLength = static_cast<int>(sr * 8.0f * (1.0f / kHop) + 0.5f);
        mSegmentStep = static_cast<int>(sr * 3.0f * (1.0f / kHop) + 0.5f);
    } else {
        // No usable rate: hops carry no bins and extraction finds no segment.
        mFirstBin = mLastBin = 0;
        mLowBins = 0;
        mSegmentLength = mSegmentStep = 0;
    }
    // The ring itself needs no clearing: no hop is made until 1024 new samples have overwritten
    // it.
    mRingWriteIndex = 0;
    mPendingSamples = 0;
    mOnsetCount = 0;
    std::fill(mOnsetFunction.begin(), mOnsetFunction.end(), 0.0f);
    std::fill(mLowOnsetFunction.begin(), mLowOnsetFunction.end(), 0.0f);
    mPrevSpectrum.Clear();
    std::fill(std::begin(mPrevLow), std::end(mPrevLow), 0.0f);
}

void Module::SetInputLength(int frames) {
    // Enough for every hop of this length, since the first one waits for a full frame. The vectors
    // grow only if more is fed.
    mOnsetFunction.assign(static_cast<std::size_t>(std::max(frames, 0) / kHop + 1), 0.0f);
    mLowOnsetFunction.assign(mOnsetFunction.size(), 0.0f);
    mRingWriteIndex = 0;
    mPendingSamples = 0;
    mOnsetCount = 0;
    mPrevSpectrum.Clear();
    std::fill(std::begin(mPrevLow), std::end(mPrevLow), 0.0f);
}

void Module::Feed(float const** in, int n) {
    if (n <= 0 || !mInitialized)
        return;
    float const* left = in[0];
    float const* right = in[1];
    float* ring = mRing.Data();
    for (int j = 0; j < n; ++j) {
        // Checked before the write, so a full frame is analysed only when another sample arrives.
        // The write index then stands on the oldest sample, which MakeHop relies on. Taking off
        // 128 leaves 896 pending, so the next hop comes 128 samples later.
        if (mPendingSamples == kFrameSize) {
            mPendingSamples -= kHop;
            MakeHop();
        }
        ring[mRingWriteIndex] = (left[j] + right[j]) * 0.5f;
        // The mask wraps correctly only while kFrameSize is a power of two.
        mRingWriteIndex = (mRingWriteIndex + 1) & (kFrameSize - 1);
        mPendingSamples += 1;
    }
}

void Module::MakeHop() {
    float* t = mTransform.Data();
    float const* ring = mRing.Data();
    float const* w = mWindow.Data();
    int const start = mRingWriteIndex;  // the oldest sample
    for (int k = 0; k < kFrameSize; ++k)
        t[k] = ring[(start + k) & (kFrameSize - 1)] * w[k];
    t[kFrameSize] = 0.0f;
    t[kFrameSize + 1] = 0.0f;
    mFFT.Forward(t);

    float* prev = mPrevSpectrum.Data();
    float flux = 0.0f;
    for (int k = mFirstBin; k < mLastBin; ++k) {
        float const re = t[2 * k];
        float const im = t[2 * k + 1];
        // The root of the magnitude keeps loud bins from drowning quiet ones. Changes are summed
        // with their sign and only the total is cut at zero, so a rise of 3 in one bin and a fall
        // of 2 in another give 1.
        float const m = std::sqrt(std::sqrt(re * re + im * im));
        flux += m - prev[k];
        prev[k] = m;
    }
    float lowFlux = 0.0f;
    for (int k = 1; k < mLowBins; ++k) {
        float const re = t[2 * k];
        float const im = t[2 * k + 1];
        float const m = std::sqrt(re * re + im * im);
        // Here each bin is cut at zero by itself, so a decaying bass note cannot hide a kick: the
        // same +3 and -2 give 3.
        lowFlux += std::max(m - mPrevLow[k], 0.0f);
        mPrevLow[k] = m;
    }

    if (mOnsetCount == static_cast<int>(mOnsetFunction.size()))
        IncreaseOnsetFunctionSize();
    mOnsetFunction[static_cast<std::size_t>(mOnsetCount)] = flux > 0.0f ? flux : 0.0f;
    mLowOnsetFunction[static_cast<std::size_t>(mOnsetCount)] = lowFlux;
    mOnsetCount += 1;
}

void Module::IncreaseOnsetFunctionSize() {
    // Starts at 1024 when no length was set. Both vectors keep one size because mOnsetCount
    // indexes both.
    mOnsetFunction.resize(mOnsetFunction.empty() ? 1024 : mOnsetFunction.size() * 2, 0.0f);
    mLowOnsetFunction.resize(mOnsetFunction.size(), 0.0f);
}

void Module::ExtractBeats(std::vector<int>& beats, float& bpm) {
    // Results are cleared first and bpm is set last, so every early return reports no beats and 0.
    bpm = 0.0f;
    beats.clear();
    mProgress.store(0.0f, std::memory_order_relaxed);

    int const step = mSegmentStep;
    if (step <= 0 || mSegmentLength <= 0)
        return;
    // This count leaves the last segment at least two steps long. At 44100 Hz three segments take
    // 4 * 1034 = 4136 hops, about twelve seconds.
    int const nSeg = (mOnsetCount - step) / step;
    // The beat list is built between kept candidates of consecutive segments,
    // and the last segment's candidate is never kept: fewer than three
    // segments leave no period to take the median of.
    if (nSeg < 3)
        return;

    float const sr = mInputSampleRate;
    float const hopsPerMinute = sr * (1.0f / kHop) * 60.0f;
    float const increment = 1.0f / static_cast<float>(nSeg);
    float const* onset = mOnsetFunction.data();

    std::vector<std::vector<Candidate>> candidates(static_cast<std::size_t>(nSeg));
    for (int s = 0; s < nSeg; ++s) {
        int const S = s * step;
        int const L = std::min(mOnsetCount - S, mSegmentLength);
        std::int64_t const end = static_cast<std::int64_t>(L) * 4096;
        float const* seg = onset + S;

        std::vector<RType> list(gcBPMCases);
        float best = 0.0f;
        for (int c = 0; c < gcBPMCases; ++c) {
            float const period = hopsPerMinute / (static_cast<float>(c) * 0.2f + 75.0f);
            // A period under two hops gets no phases, so a step of 0 can never reach the loop
            // below and hang it.
            int const nPhases = std::max(static_cast<int>(period) - 1, 0);
            // Fixed point with 12 fractional bits, so the beat spacing gathers no rounding error
            // along the segment. At 120 BPM and 44100 Hz the period is 172.27 hops and D is
            // 705600; phase 0 then reads hops 0, 172, 344, 516, 689.
            std::int64_t const D = static_cast<std::int64_t>(period * 4096.0f);
            RType& r = list[static_cast<std::size_t>(c)];
            r.period = period;
            r.phases.resize(static_cast<std::size_t>(nPhases));
            for (int p = 0; p < nPhases; ++p) {
                float sum = 0.0f;
                for (std::int64_t q = static_cast<std::int64_t>(p) * 4096; q < end; q += D)
                    sum += seg[q >> 12];
                r.phases[static_cast<std::size_t>(p)] = {static_cast<float>(S + p), sum};
                if (sum > best)
                    best = sum;
            }
        }
        // The segment's best score becomes 1, so loud passages weigh no more than quiet ones and
        // scores keep a fixed size against the path penalties. A silent segment keeps its zeros.
        if (best > 0.0f) {
            float const scale = 1.0f / best;
            for (auto& r : list)
                for (auto& t : r.phases)
                    t.score *= scale;
        }
        KeepBest(list, gcKeptTempi, gcKeptPhases);

        auto& segCandidates = candidates[static_cast<std::size_t>(s)];
        segCandidates.reserve(static_cast<std::size_t>(gcKeptTempi * gcKeptPhases));
        for (auto const& r : list)
            for (auto const& t : r.phases)
                segCandidates.push_back({r.period, t.position, t.score});

        mProgress.store(mProgress.load(std::memory_order_relaxed) + increment, std::memory_order_relaxed);
        if (mAbortRequest.load(std::memory_order_relaxed)) {
            // Cleared as it is honoured, so the next extraction can run.
            mAbortRequest.store(false, std::memory_order_relaxed);
            return;
        }
        if (segCandidates.empty())
            return;  // a rate too low for any tempo case
    }

    // Path scores: a steady tempo and a continuous phase from segment to segment.
    std::vector<std::vector<Score>> scores(static_cast<std::size_t>(nSeg));
    // The predecessor 0 is a filler; the walk back ends here.
    for (auto const& c : candidates[0])
        scores[0].push_back({c.score, 0});
    auto tempoOf = [sr](Candidate const& c) { return (sr * 60.0f) / (c.period * static_cast<float>(kHop)); };
    for (int s = 1; s < nSeg; ++s) {
        auto const& prevCands = candidates[static_cast<std::size_t>(s - 1)];
        auto const& prevScores = scores[static_cast<std::size_t>(s - 1)];
        auto const& cands = candidates[static_cast<std::size_t>(s)];
        auto& out = scores[static_cast<std::size_t>(s)];
        out.resize(cands.size());
        for (std::size_t j = 0; j < cands.size(); ++j) {
            Candidate const& cj = cands[j];
            float const tempoJ = tempoOf(cj);
            float bestValue = 0.0f;
            int bestIndex = -1;
            for (std::size_t i = 0; i < prevCands.size(); ++i) {
                Candidate const& ci = prevCands[i];
                // Tempo steps under 1 BPM are free. A larger one costs 10, far more than the 1 a
                // segment can score at best.
                float const T = std::fabs(tempoJ - tempoOf(ci)) < 1.0f ? 0.0f : -10.0f;
                float const d = cj.position - ci.position;
                // k is the nearest whole number of beats between the two positions and r the hops
                // left over. With d = 1040 and a period of 172.27, k is 6 and r about 6.4, which
                // is taken off the path score.
                float const k = std::floor(d / cj.period + 0.5f);
                float const r = static_cast<float>(static_cast<double>(d) -
                                                   static_cast<double>(cj.period) * static_cast<double>(k));
                float const value = (prevScores[i].pathScore + cj.score) + (T - std::fabs(r));
                // The first predecessor is taken whatever its value, because totals can be
                // negative. No list is empty here, so the index never stays -1.
                if (bestIndex < 0 || value > bestValue) {
                    bestValue = value;
                    bestIndex = static_cast<int>(i);
                }
            }
            out[j] = {bestValue, bestIndex};
        }
    }

    std::vector<Candidate> path(static_cast<std::size_t>(nSeg));
    {
        auto const& last = scores[static_cast<std::size_t>(nSeg - 1)];
        int j = 0;
        for (int i = 1; i < static_cast<int>(last.size()); ++i)
            if (last[static_cast<std::size_t>(i)].pathScore > last[static_cast<std::size_t>(j)].pathScore)
                j = i;
        // Follows the predecessors back from the best final candidate, giving one candidate per
        // segment.
        for (int s = nSeg - 1; s >= 0; --s) {
            path[static_cast<std::size_t>(s)] = candidates[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)];
            j = scores[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)].predecessor;
        }
    }

    std::vector<Candidate> kept;
    for (int s = 0; s + 1 < nSeg; ++s) {
        Candidate const& c = path[static_cast<std::size_t>(s)];
        if (static_cast<float>(s * step) <= c.position && c.position < static_cast<float>((s + 1) * step))
            kept.push_back(c);
    }

    std::vector<Candidate> list;
    std::vector<float> periods;
    // The last kept candidate only closes the final gap and is not added itself; the extension
    // below carries the grid on through that place.
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        Candidate const& a = kept[i];
        list.push_back(a);
        periods.push_back(a.period);
        float const gap = kept[i + 1].position - a.position;
        // Whole beats in the gap, rounded. A gap of 1034 hops at a period of 172.27 gives 6, so
        // five beats are filled in.
        int const m = static_cast<int>(gap / a.period + 0.5f);
        for (int k = 1; k < m; ++k)
            list.push_back({a.period, a.position + static_cast<float>(k) * a.period, -1.0f});
    }
    if (periods.empty())
        return;

    // The median keeps a few segments with a stray tempo from pulling the reported value.
    std::sort(periods.begin(), periods.end());
    float const median = periods[periods.size() / 2];
    float const tempo = sr / (median * static_cast<float>(kHop)) * 60.0f;

    {
        // Runs on at the last listed period to the end of the curve.
        float const P = list.back().period;
        float x = list.back().position;
        for (;;) {
            x = x + P;
            if (!(x < static_cast<float>(mOnsetCount)))
                break;
            list.push_back({P, x, -1.0f});
        }
    }
    if (mPhaseCheck && mLowOnsetFunction.size() >= static_cast<std::size_t>(mOnsetCount))
        CheckPhase(list, mLowOnsetFunction.data(), mOnsetCount);

    beats.reserve(list.size());
    // Hops become input frames, cut to whole ones: hop 172.27 is frame 22050.
    for (auto const& c : list)
        beats.push_back(static_cast<int>(c.position * static_cast<float>(kHop)));
    bpm = tempo;
}

}  // namespace Orbel::Tessel::FX::BeatDetection
