/*
 * Each step turns finger travel into a smoothed speed, drives the platter and the record, then
 * reports the record's speed as a ratio. Touch, play and motor calls only set flags and travel
 * totals; processWithTime reads them, so their effect on motion waits for the next step. While the
 * motor drives, the record chases the finger or the platter; otherwise a held record and platter
 * turn together and a released pair slows to rest. The song position plays no part in the motion
 * except to stop the finger's push at either end.
 */
#include "model/physics/DeckPhisic.h"

#include <algorithm>
#include <cmath>

#include "platform/runloop/RunLoop.h"
#include "tessel/tk/FilterDesign.h"

namespace {

// A new PhisicHandler has speed limits of zero and could not move, so every body gets its limits
// here.
std::shared_ptr<PhisicHandler> makeBody(double speedLimit, double accelLimit) {
    auto body = std::make_shared<PhisicHandler>();
    body->setSpeedAbsolute(speedLimit);
    body->setAccelAbsolute(accelLimit);
    return body;
}

}  // namespace

DeckPhisic::DeckPhisic()
    : diskPhisic_(makeBody(800.0, 100000.0)),
      platePhisic_(makeBody(400.0, 5000.0)),
      motorPhisic_(makeBody(400.0, 50.0)),
      bulletCdPhisic_(makeBody(400.0, 500.0)) {
    float b[2];
    float a[1];
    Orbel::Tessel::TK::Filter::MakeAnalogLowPass(b, a, 1.0f, 4.0f, 60.0f);
    speedSmoother_.SetCoeffsZ(b[0], b[1], a[0]);
}

void DeckPhisic::touchBegin() {
    speedSmoother_.Reset();
    // processWithTime compares this with its own t, so both must come from the same clock.
    touchReferenceStart_ = platform::runloop::RunLoop::current().now();
    isTouching_ = false;
    isGoingToTouch_ = true;
    // Both totals restart together, so the first step after a touch sees no false jump in travel.
    absolutePositionOnTouch_ = 0.0;
    absolutePositionOnTouchPrevious_ = 0.0;
    if (delegate_)
        delegate_->deckIsTouching(true);
}

void DeckPhisic::touchMove(float degrees) {
    // A NaN or infinite step would stay in the smoother and the speed for good.
    if (!std::isfinite(degrees))
        return;
    // Moves between two frames add up here and are read as one difference by the next step.
    absolutePositionOnTouch_ += degrees;
    // A first move grips the record at once; a still finger grips it only after 0.1 s, in
    // processWithTime.
    if (!isTouching_)
        isTouching_ = true;
}

void DeckPhisic::touchEnd() {
    isTouching_ = false;
    isGoingToTouch_ = false;
    if (delegate_)
        delegate_->deckIsTouching(false);
}

void DeckPhisic::setPlayOn(bool on) {
    if (on == playOn_)
        return;
    playOn_ = on;
    if (!motorOn_)
        return;
    if (on) {
        stateGo_ = true;
    } else {
        stateBreaking_ = true;
        stateGo_ = false;
    }
}

void DeckPhisic::setMotorOn(bool on) {
    if (on == motorOn_)
        return;
    motorOn_ = on;
    // No braking: the platter spins down.
    if (!on && playOn_)
        stateGo_ = false;
}

void DeckPhisic::setPositionAndNotify(float position) {
    if (delegate_)
        delegate_->deckPositionChanged(std::clamp(position, 0.0f, 1.0f));
}

void DeckPhisic::absolutePositionDeckPositionArmPositionBulletCdPosition(double* absolute, double* deck, double* arm,
                                                                         double* bullet) const {
    if (absolute)
        *absolute = diskPhisic_->position();
    if (deck)
        *deck = platePhisic_->position();
    if (arm)
        *arm = engineTrackPosition_;
    if (bullet)
        *bullet = bulletCdPhisic_->position();
}

float DeckPhisic::getNumRounds() const { return static_cast<float>(durationSeconds_ / kRoundDuration); }

bool DeckPhisic::readCueLongitudeDegrees(int index, float* longitude, float* degrees) const {
    if (index < 0 || index >= static_cast<int>(cuePositions_.size()))
        return false;
    const float cue = cuePositions_[static_cast<std::size_t>(index)];
    if (cue == -1.0f)
        return false;
    const float rounds = getNumRounds();
    // The whole part of the turn count gives the start of that turn as a song fraction, the rest
    // gives the angle. With 99 rounds (180 s), a cue at 0.255 is 25.245 turns: longitude 25/99,
    // about 0.2525, and 88.2 degrees.
    const float a = cue * rounds;
    const float w = std::floor(a);
    if (longitude)
        *longitude = w / rounds;
    if (degrees)
        *degrees = (a - w) * 360.0f;
    return true;
}

void DeckPhisic::incrementRounds(int n) {
    double p = engineTrackPosition_ + static_cast<float>(n) / getNumRounds();
    // With 99 rounds, one turn forward from 0.995 gives about 1.005, so the motor goes off and the
    // position becomes 1. The delegate hears of the stop before the new position is stored.
    if (p > 1.0 || p < 0.0) {
        if (motorOn_) {
            setMotorOn(false);
            if (delegate_)
                delegate_->deckWasStopped(*this);
        }
        p = p > 1.0 ? 1.0 : 0.0;
    }
    engineTrackPosition_ = p;
    if (delegate_)
        delegate_->deckPositionChanged(static_cast<float>(p));
}

double DeckPhisic::fingerSpeed(double dt) {
    auto& s = speedSmoother_;
    const float x = static_cast<float>((absolutePositionOnTouch_ - absolutePositionOnTouchPrevious_) / dt);
    // A first-order recursive filter: it needs the previous input and output, so it runs once per
    // accepted step even without a finger. After release x is 0 and the speed fades instead of
    // dropping at once.
    const float y = s.b0 * x + s.b1 * s.x1 - s.a1 * s.y1;
    s.x1 = x;
    s.y1 = y;
    double f = y;
    if (f > 0.0 && engineTrackPosition_ >= 1.0)
        f = 0.0;
    if (f <= 0.0 && engineTrackPosition_ <= 0.0)
        f = 0.0;
    return f;
}

void DeckPhisic::processWithTime(double t) {
    const double dt = t - animTimePrevious_;
    // Stored before the check, so a rejected gap is not carried into the next step. A positive dt
    // also protects the divisions by dt further down.
    animTimePrevious_ = t;
    // The first call, a paused display, a repeated time, or time going back.
    if (!(dt > 0.0) || dt > 1.0)
        return;

    if (isGoingToTouch_ && t - touchReferenceStart_ > 0.1) {
        isTouching_ = true;
        isGoingToTouch_ = false;
    }

    const double f = fingerSpeed(dt);
    // Must follow fingerSpeed, which needs the old total to find this step's travel.
    absolutePositionOnTouchPrevious_ = absolutePositionOnTouch_;
    const double motor = deckSpeed_ * kNominalSpeed;
    PhisicHandler& disk = *diskPhisic_;
    PhisicHandler& plate = *platePhisic_;

    if (stateGo_) {
        plate.reachSpeedDelta(motor, dt);
        if (isTouching_) {
            disk.reachSpeedWithAccelDelta(f, 100000.0, dt);
            // A record flung past 500 degrees per second is later brought back gently: from 600 to
            // within 30 of a platter at 198 takes about 0.62 s at 600, against a few frames at
            // 10000.
            statePullUp_ = std::fabs(disk.speed()) > 500.0;
        } else {
            disk.reachSpeedWithAccelDelta(plate.speed(), statePullUp_ ? 600.0 : 10000.0, dt);
            if (std::fabs(plate.speed() - disk.speed()) < 30.0)
                statePullUp_ = false;
        }
    } else {
        if (isTouching_) {
            plate.reachSpeedDelta(f, dt);
            // The record copies the platter's angle step and speed, so the two do not slip against
            // each other while held.
            disk.positionIncrement(plate.lastPositionIncrement());
            disk.setSpeed(plate.speed());
        } else {
            // From 198 degrees per second, braking stops the platter in about 0.2 s; without it
            // the spin-down takes about 9.9 s.
            plate.reachSpeedWithAccelDelta(0.0, stateBreaking_ ? 1000.0 : 20.0, dt);
            disk.reachSpeedWithAccelDelta(plate.speed(), 10000.0, dt);
        }
        if (std::fabs(disk.speed()) < 10.0 && stateBreaking_)
            stateBreaking_ = false;
    }

    if (isTouching_)
        bulletCdPhisic_->reachSpeedWithAccelDelta(f, 100000.0, dt);
    else
        bulletCdPhisic_->reachSpeedDelta(f, dt);

    float ratio = 0.0f;
    if (deckSpeed_ != 0.0) {
        // The pitch is divided out, so a record at motor speed reads 1 at any nonzero pitch, and
        // 99 degrees per second at pitch 1 reads 0.5.
        ratio = static_cast<float>(disk.speed() / kNominalSpeed) / static_cast<float>(deckSpeed_);
        ratio = std::clamp(ratio, -10.0f, 10.0f);
    }
    if (static_cast<double>(ratio) == delegateInformedSpeed_)
        return;
    // Stored even without a delegate, so one set later hears only the next change.
    delegateInformedSpeed_ = ratio;
    if (delegate_)
        delegate_->deckSpeedChanged(ratio);
}
