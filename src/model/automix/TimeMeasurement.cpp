/*
 * Takes a clock reading on each side of the call; the second one also decides whether the report
 * is due, after which both totals restart from zero.
 */
#include "model/automix/TimeMeasurement.h"

#include "platform/runloop/RunLoop.h"

void TimeMeasurement::measure() {
    const auto& loop = platform::runloop::RunLoop::main();
    const double t0 = loop.now();
    measureCall_.performCall();
    const double t1 = loop.now();
    accumulatorTime_ += t1 - t0;
    accumulatorCount_ += 1;
    if (t1 > nextDisplay_) {
        if (fpsUpdate_)
            fpsUpdate_->performCallWithObject(std::any(accumulatorCount_));
        accumulatorCount_ = 0;
        accumulatorTime_ = 0.0;
        nextDisplay_ = t1 + 1.0;
    }
}
