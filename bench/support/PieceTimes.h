#pragma once
// The render thread's CPU time of every piece of a render, over several
// passes of the same render. A spike the code causes (a fault, a first use, a
// refetch) comes back at the same piece in every pass; one the machine causes
// (an interrupt, a stolen time slice charged to the thread) lands elsewhere
// each time. So the figures take, piece by piece, the least time over the
// passes, and the raw worst over all passes is given beside them. The same
// clock over a fixed amount of plain arithmetic gives the machine's own floor.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

namespace orbel::bench {

inline double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Minor and major page faults of the calling thread so far.
inline long ThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct PieceFigures {
    double p50Us = 0.0, p99Us = 0.0, p999Us = 0.0, maxUs = 0.0;
    std::size_t worstIndex = 0;
    double rawMaxUs = 0.0;  // the worst single piece of any pass
    long faults = 0;        // page faults of the thread during the timed passes
};

class PieceTimes {
public:
    explicit PieceTimes(std::size_t pieces)
        : mBest(pieces, std::numeric_limits<float>::infinity()), mPass(pieces, 0.0f) {}

    // One pass: render(i) makes piece i. The clock is read between pieces and
    // the time of the read itself is left out.
    template <typename Render>
    void Pass(Render&& render) {
        long const faults = ThreadFaults();
        double last = ThreadSeconds();
        for (std::size_t i = 0; i < mPass.size(); ++i) {
            render(i);
            double const now = ThreadSeconds();
            mPass[i] = static_cast<float>(now - last);
            last = ThreadSeconds();
        }
        mFaults += ThreadFaults() - faults;
        for (std::size_t i = 0; i < mPass.size(); ++i) {
            mBest[i] = std::min(mBest[i], mPass[i]);
            mRawMax = std::max(mRawMax, mPass[i]);
        }
    }

    PieceFigures Figures() const {
        PieceFigures f;
        if (mBest.empty())
            return f;
        std::vector<float> sorted(mBest);
        std::sort(sorted.begin(), sorted.end());
        auto const at = [&](double q) {
            auto const i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
            return static_cast<double>(sorted[i]) * 1e6;
        };
        f.p50Us = at(0.5);
        f.p99Us = at(0.99);
        f.p999Us = at(0.999);
        auto const worst = std::max_element(mBest.begin(), mBest.end());
        f.maxUs = static_cast<double>(*worst) * 1e6;
        f.worstIndex = static_cast<std::size_t>(worst - mBest.begin());
        f.rawMaxUs = static_cast<double>(mRawMax) * 1e6;
        f.faults = mFaults;
        return f;
    }

private:
    std::vector<float> mBest, mPass;
    float mRawMax = 0.0f;
    long mFaults = 0;
};

// The figures as a run's counters, under these names.
inline constexpr char const* kPieceCounters[] = {"p50_piece_us",   "p99_piece_us",      "p999_piece_us",
                                                 "worst_piece_us", "worst_piece_index", "raw_worst_piece_us",
                                                 "faults"};

inline void SetPieceCounters(benchmark::State& state, PieceFigures const& f) {
    double const values[] = {f.p50Us,
                             f.p99Us,
                             f.p999Us,
                             f.maxUs,
                             static_cast<double>(f.worstIndex),
                             f.rawMaxUs,
                             static_cast<double>(f.faults)};
    for (std::size_t i = 0; i < std::size(kPieceCounters); ++i)
        state.counters[kPieceCounters[i]] = values[i];
}

// The machine's floor: pieces of a fixed amount of arithmetic that costs
// about `pieceUs`, timed as the render is.
inline PieceFigures MachineFloor(std::size_t pieces, int passes, double pieceUs) {
    // About a nanosecond a step on these machines; tuned once, then fixed.
    volatile float seed = 1.0f;
    auto const steps = static_cast<int>(pieceUs * 1000.0 / 1.7);
    PieceTimes times(pieces);
    for (int p = 0; p < passes; ++p) {
        times.Pass([&](std::size_t) {
            float a = seed;
            for (int k = 0; k < steps; ++k)
                a = a * 1.0001f + 1e-7f;
            seed = a;
        });
    }
    return times.Figures();
}

}  // namespace orbel::bench
