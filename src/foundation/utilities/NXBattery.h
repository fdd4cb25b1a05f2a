#pragma once
// The battery's charging state and level for a delegate. The desktop has no
// battery notices, so the power-supply folder is read when monitoring starts
// and every 30 s, and a change of what it says is the notice. Main thread only.

#include <filesystem>
#include <memory>

#include "platform/runloop/RunLoop.h"

class NXBatteryDelegate {
public:
    virtual ~NXBatteryDelegate() = default;
    virtual void batteryIsChargingWithLevel(bool charging, float level) = 0;
};

class NXBattery : public std::enable_shared_from_this<NXBattery> {
public:
    // The platform's battery state codes.
    enum State { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };
    struct Reading {
        int state = Unknown;
        float level = -1.0f;  // 0..1, negative when unknown
        bool operator==(const Reading&) const = default;
    };
    static constexpr double kPollSeconds = 30.0;

    explicit NXBattery(std::filesystem::path powerSupplyRoot = "/sys/class/power_supply");
    ~NXBattery();
    NXBattery(const NXBattery&) = delete;
    NXBattery& operator=(const NXBattery&) = delete;

    const std::shared_ptr<NXBatteryDelegate>& delegate() const { return delegate_; }
    // With a delegate: monitoring on, and the delegate hears the state at once.
    void setDelegate(std::shared_ptr<NXBatteryDelegate> delegate);
    void activateMonitoring();
    void deactivateMonitoring();
    bool isMonitoring() const { return monitoring_; }
    void batteryChanged();

    // The first battery under the root; a missing or unreadable one is unknown.
    static Reading read(const std::filesystem::path& powerSupplyRoot);

private:
    void poll();

    std::filesystem::path root_;
    std::shared_ptr<NXBatteryDelegate> delegate_;
    std::shared_ptr<platform::runloop::Timer> timer_;
    Reading last_;
    bool monitoring_ = false;
};
