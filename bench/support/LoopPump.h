#pragma once
// Runs the loop's passes until done, as the application's main thread would
// while a client thread works, and gives the longest single pass in ms: the
// screens share that loop, so one long pass is a dropped frame.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/runloop/RunLoop.h"

namespace orbel::bench {

inline double PumpUntil(platform::runloop::RunLoop& loop, std::atomic<bool> const& done) {
    using Clock = std::chrono::steady_clock;
    double longest = 0;
    while (!done) {
        auto const t0 = Clock::now();
        int const ran = loop.runDue();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (ran == 0)
            std::this_thread::yield();
    }
    return longest;
}

}  // namespace orbel::bench
