/*
 * Turns the text files of a power-supply folder into a charging state and level for a delegate.
 * Setting a delegate starts a repeating timer; poll compares a fresh reading with last_, and
 * batteryChanged stores and reports a new one.
 */
#include "foundation/utilities/NXBattery.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A missing file gives an empty line, which read() takes as no battery or as unknown.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

int stateOf(const std::string& status) {
    if (status == "Charging")
        return NXBattery::Charging;
    if (status == "Full")
        return NXBattery::Full;
    if (status == "Discharging" || status == "Not charging")
        return NXBattery::Unplugged;
    return NXBattery::Unknown;
}

}  // namespace

NXBattery::NXBattery(fs::path powerSupplyRoot) : root_(std::move(powerSupplyRoot)) {}

NXBattery::~NXBattery() { deactivateMonitoring(); }

// The first supply of type Battery decides: if its capacity or status is unusable, the result is
// unknown and no later supply is tried.
NXBattery::Reading NXBattery::read(const fs::path& powerSupplyRoot) {
    std::error_code ec;
    fs::directory_iterator it(powerSupplyRoot, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& supply = it->path();
        if (firstLine(supply / "type") != "Battery")
            continue;
        std::string capacity = firstLine(supply / "capacity");
        int percent = 0;
        auto [ptr, err] = std::from_chars(capacity.data(), capacity.data() + capacity.size(), percent);
        // The whole line must be a number: "87" becomes level 0.87, while "87%" is refused because
        // parsing stops before the sign.
        if (capacity.empty() || err != std::errc() || ptr != capacity.data() + capacity.size())
            return {};
        Reading reading;
        reading.state = stateOf(firstLine(supply / "status"));
        if (reading.state == Unknown)
            return {};
        reading.level = static_cast<float>(percent) / 100.0f;
        return reading;
    }
    return {};
}

// If monitoring is already on, the timer carries on and the new delegate is still told at once.
void NXBattery::setDelegate(std::shared_ptr<NXBatteryDelegate> delegate) {
    delegate_ = std::move(delegate);
    if (delegate_) {
        activateMonitoring();
        batteryChanged();
    } else {
        deactivateMonitoring();
    }
}

void NXBattery::activateMonitoring() {
    if (monitoring_)
        return;
    monitoring_ = true;
    // A plain pointer to our own timer's owner: the timer dies with us.
    NXBattery* self = this;
    timer_ = platform::runloop::RunLoop::current().scheduleTimer(
        kPollSeconds, true, [self] { self->poll(); }, platform::runloop::Mode::Common);
}

void NXBattery::deactivateMonitoring() {
    // The timer's closure holds a plain pointer to this object, so the destructor depends on this
    // call to stop it firing afterwards.
    if (timer_)
        timer_->invalidate();
    timer_.reset();
    monitoring_ = false;
}

void NXBattery::poll() {
    if (read(root_) != last_)
        batteryChanged();
}

void NXBattery::batteryChanged() {
    last_ = read(root_);
    if (!delegate_)
        return;
    const Reading& r = last_;
    bool charging = r.state == Charging;
    // An unknown battery is reported as not charging at level 1.0, and a negative capacity as 0.
    float level = r.state == Unknown ? 1.0f : (r.level < 0.0f ? 0.0f : r.level);
    delegate_->batteryIsChargingWithLevel(charging, level);
}
