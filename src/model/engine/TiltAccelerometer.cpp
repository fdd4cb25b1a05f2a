/*
 * Turns raw acceleration into a smoothed value from the device's tilt and reports it to one
 * delegate. Having a delegate is what switches the work on: setting one subscribes to the screen
 * orientation and starts the sensor, and clearing it undoes both. Orientation changes pick the
 * axis that later samples are read from.
 */
#include "model/engine/TiltAccelerometer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUpdateInterval = 0.04;

}  // namespace

TiltAccelerometer::TiltAccelerometer(std::shared_ptr<TiltSource> source,
                                     std::shared_ptr<StatusBarOrientation> statusBar)
    : source_(std::move(source)), statusBar_(std::move(statusBar)) {}

TiltAccelerometer::~TiltAccelerometer() {
    // Both callbacks capture this object, so they have to be withdrawn before it goes.
    if (delegate_)
        stopObserving();
}

void TiltAccelerometer::setDelegate(TiltAccelerometerDelegate* delegate) {
    if (delegate == delegate_)
        return;
    if (delegate_)
        stopObserving();
    // The delegate and orientation are in place before updates start, so even the first sample
    // finds them ready.
    delegate_ = delegate;
    if (!delegate_)
        return;
    // Without a status bar the orientation stays 1, which reads the y axis.
    currentOrientation_ = statusBar_ ? statusBar_->orientation() : 1;
    if (statusBar_)
        statusBarToken_ = statusBar_->addObserver([this](int orientation) { statusBarChanged(orientation); });
    if (source_)
        source_->startUpdates(kUpdateInterval,
                              [this](const Acceleration& acceleration) { accelerometerDidAccelerate(acceleration); });
}

void TiltAccelerometer::stopObserving() {
    if (statusBar_)
        statusBar_->removeObserver(statusBarToken_);
    statusBarToken_ = 0;
    if (source_)
        source_->stopUpdates();
}

void TiltAccelerometer::statusBarChanged(int orientation) { currentOrientation_ = orientation; }

void TiltAccelerometer::accelerometerDidAccelerate(const Acceleration& acceleration) {
    // An orientation outside 1 to 4 keeps this value, so the output drifts towards 1.
    double raw = 1.0;
    if (currentOrientation_ >= 1 && currentOrientation_ <= 4) {
        // The axis that runs up the screen as the user holds it.
        const double a = currentOrientation_ <= 2 ? acceleration.y : acceleration.x;
        // Up to 0.1 on the axis gives 1, 0.5 gives 0.2, and 0.6 or more gives 0; the sign doesn't
        // matter.
        raw = std::clamp(1.0 - (2.0 * std::fabs(a) - 0.2), 0.0, 1.0);
    }
    // Each sample closes half the remaining distance: from 0 with raw at 1 the value goes 0.5,
    // 0.75, 0.875.
    const float value = static_cast<float>(0.5 * raw + 0.5 * currentValue_);
    if (value == currentValue_)
        return;
    currentValue_ = value;
    if (delegate_)
        delegate_->onTiltAccelerometerChangedValue(value);
}
