#pragma once
// One moving part of the turntable: an angle in degrees, a speed in degrees
// per second, and limits on speed and acceleration.

class PhisicHandler {
public:
    // Moves the speed toward target within the acceleration limits, clamps it
    // to the speed limits, then process(dt).
    void reachSpeedDelta(double target, double dt);
    // The same with the acceleration limited to plus or minus accel instead.
    void reachSpeedWithAccelDelta(double target, double accel, double dt);
    void process(double dt);
    // Turns by angle; the speed stays.
    void positionIncrement(double angle);
    void setSpeedAbsolute(double v);
    void setAccelAbsolute(double v);

    double position() const { return position_; }
    void setPosition(double v) { position_ = v; }
    double speed() const { return speed_; }
    void setSpeed(double v) { speed_ = v; }
    double speedMin() const { return speedMin_; }
    void setSpeedMin(double v) { speedMin_ = v; }
    double speedMax() const { return speedMax_; }
    void setSpeedMax(double v) { speedMax_ = v; }
    double accelMin() const { return accelMin_; }
    void setAccelMin(double v) { accelMin_ = v; }
    double accelMax() const { return accelMax_; }
    void setAccelMax(double v) { accelMax_ = v; }
    double lastPositionIncrement() const { return lastPositionIncrement_; }
    void setLastPositionIncrement(double v) { lastPositionIncrement_ = v; }

private:
    void step(double target, double lowest, double highest, double dt);

    double position_ = 0.0;
    double speed_ = 0.0;
    double speedMin_ = 0.0;
    double speedMax_ = 0.0;
    double accelMin_ = 0.0;
    double accelMax_ = 0.0;
    double lastPositionIncrement_ = 0.0;
};
