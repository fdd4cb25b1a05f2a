/*
 * Moves one body in discrete steps: the speed is changed and limited first, then that new speed
 * turns the angle.
 */
#include "model/physics/PhisicHandler.h"

#include <algorithm>

void PhisicHandler::step(double target, double lowest, double highest, double dt) {
    // The acceleration that would reach target in this one step, so dt must not be zero. From 0
    // towards 198 in 0.02 s it is 9900; a limit of 5000 leaves the speed at 100.
    double a = (target - speed_) / dt;
    a = std::min(a, highest);
    a = std::max(a, lowest);
    speed_ = speed_ + a * dt;
    speed_ = std::min(speed_, speedMax_);
    speed_ = std::max(speed_, speedMin_);
    process(dt);
}

void PhisicHandler::reachSpeedDelta(double target, double dt) { step(target, accelMin_, accelMax_, dt); }

void PhisicHandler::reachSpeedWithAccelDelta(double target, double accel, double dt) {
    step(target, -accel, accel, dt);
}

void PhisicHandler::process(double dt) {
    lastPositionIncrement_ = speed_ * dt;
    position_ += lastPositionIncrement_;
}

void PhisicHandler::positionIncrement(double angle) {
    lastPositionIncrement_ = angle;
    position_ += angle;
}

void PhisicHandler::setSpeedAbsolute(double v) {
    speedMax_ = v;
    speedMin_ = -v;
}

void PhisicHandler::setAccelAbsolute(double v) {
    accelMax_ = v;
    accelMin_ = -v;
}
