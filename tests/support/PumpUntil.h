#pragma once
// Runs the main run loop's passes until a condition holds or real time runs
// out, for tests waiting on other threads' posts.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/runloop/RunLoop.h"

namespace orbel::test {

inline bool PumpUntil(std::function<bool()> const& done, double seconds = 10.0) {
    auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        platform::runloop::RunLoop::main().runDue();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Runs passes for the given real time, whatever arrives.
inline void PumpFor(double seconds) {
    PumpUntil([] { return false; }, seconds);
}

}  // namespace orbel::test
