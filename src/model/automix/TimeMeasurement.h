#pragma once
// Times a target's operation and reports, at most once a second, how many
// times it ran since the last report. Time comes from the main run loop's
// clock. Nothing in the application makes one. Main thread only.

#include <cstdint>
#include <memory>

#include "foundation/timers/NXTargetAction.h"

class TimeMeasurement {
public:
    // Calls the selector on the target and counts the call; the first call reports.
    void measure();

    // The target is not owned; a call on a target that is gone does nothing.
    template <class T, class M>
    void setMeasureTargetSelector(const std::shared_ptr<T>& target, M selector) {
        measureCall_.setTargetWithAction(target, selector);
    }
    std::shared_ptr<void> measureTarget() const { return measureCall_.target(); }
    const NXSelector& measureSelector() const { return measureCall_.action(); }
    double nextDisplay() const { return nextDisplay_; }
    void setNextDisplay(double seconds) { nextDisplay_ = seconds; }
    double accumulatorTime() const { return accumulatorTime_; }
    void setAccumulatorTime(double seconds) { accumulatorTime_ = seconds; }
    std::int32_t accumulatorCount() const { return accumulatorCount_; }
    void setAccumulatorCount(std::int32_t count) { accumulatorCount_ = count; }
    float overloadTime() const { return overloadTime_; }
    void setOverloadTime(float seconds) { overloadTime_ = seconds; }
    // Called with the count as an int.
    const std::shared_ptr<NXTargetAction>& fpsUpdate() const { return fpsUpdate_; }
    void setFpsUpdate(std::shared_ptr<NXTargetAction> update) { fpsUpdate_ = std::move(update); }

private:
    NXTargetAction measureCall_;
    double nextDisplay_ = 0.0;
    double accumulatorTime_ = 0.0;
    std::int32_t accumulatorCount_ = 0;
    float overloadTime_ = 0.0f;
    std::shared_ptr<NXTargetAction> fpsUpdate_;
};
