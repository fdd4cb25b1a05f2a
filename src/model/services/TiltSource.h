#pragma once
// The device's accelerometer: g per axis, delivered on the main thread.

#include <functional>

struct Acceleration {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class TiltSource {
public:
    using Handler = std::function<void(const Acceleration&)>;
    virtual ~TiltSource() = default;
    // Replaces a running handler; interval in seconds.
    virtual void startUpdates(double interval, Handler handler) = 0;
    virtual void stopUpdates() = 0;
};

// A machine without motion sensors: nothing ever arrives.
class NullTiltSource final : public TiltSource {
public:
    void startUpdates(double, Handler) override {}
    void stopUpdates() override {}
};
