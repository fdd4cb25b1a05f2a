/*
 * Connects the tilt sensor to the decks: the mixer model listens as the sensor's delegate only
 * while a deck needs it, and passes each value to both decks.
 */
#include "model/center/AppCenter.h"
#include "model/engine/AppEngine.h"

std::unique_ptr<TiltAccelerometer> AppEngine::makeTiltAccelerometer() {
    const AppServices& services = AppCenter::services();
    return std::make_unique<TiltAccelerometer>(services.tilt, services.statusBar);
}

void AppEngine::checkNeedsAccelerometer() {
    // The decks' set-up runs before both exist.
    const bool needed = (trackA_ && trackA_->needsAccelerometer()) || (trackB_ && trackB_->needsAccelerometer());
    // A null delegate stops the sensor updates. Setting the same delegate again has no effect, so
    // this can be called after any deck change.
    tiltAccelerometer_->setDelegate(needed ? this : nullptr);
}

void AppEngine::onTiltAccelerometerChangedValue(float value) {
    if (trackA_)
        trackA_->accelerometerUpdate(value);
    if (trackB_)
        trackB_->accelerometerUpdate(value);
}
