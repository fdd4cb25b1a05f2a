#pragma once
// Turns the device's tilt into one value 0..1: flat reads 1, tilted by 0.6 g
// or more along the axis that runs up the screen reads 0, smoothed by half
// towards each reading. It reads the accelerometer only while it has a
// delegate. Main thread only.

#include <memory>

#include "model/services/StatusBarOrientation.h"
#include "model/services/TiltSource.h"

class TiltAccelerometerDelegate {
public:
    virtual ~TiltAccelerometerDelegate() = default;
    virtual void onTiltAccelerometerChangedValue(float value) = 0;
};

class TiltAccelerometer {
public:
    // Either may be none: no readings arrive, or the status bar stays portrait.
    TiltAccelerometer(std::shared_ptr<TiltSource> source, std::shared_ptr<StatusBarOrientation> statusBar);
    ~TiltAccelerometer();
    TiltAccelerometer(const TiltAccelerometer&) = delete;
    TiltAccelerometer& operator=(const TiltAccelerometer&) = delete;

    // Not owned. A delegate starts the readings at 25 a second and follows the
    // status bar; none stops both.
    void setDelegate(TiltAccelerometerDelegate* delegate);
    TiltAccelerometerDelegate* delegate() const { return delegate_; }

    // One reading, in g per axis.
    void accelerometerDidAccelerate(const Acceleration& acceleration);
    // The status bar is about to turn to this orientation.
    void statusBarChanged(int orientation);

    float currentValue() const { return currentValue_; }
    void setCurrentValue(float value) { currentValue_ = value; }
    int currentOrientation() const { return currentOrientation_; }
    void setCurrentOrientation(int orientation) { currentOrientation_ = orientation; }

private:
    void stopObserving();

    std::shared_ptr<TiltSource> source_;
    std::shared_ptr<StatusBarOrientation> statusBar_;
    TiltAccelerometerDelegate* delegate_ = nullptr;
    int statusBarToken_ = 0;
    float currentValue_ = 0.0f;
    int currentOrientation_ = 1;
};
