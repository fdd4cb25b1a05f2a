#pragma once
// The audio route as the input route notifier reads and follows it: the
// route's name and a way to hear of its changes on the main run loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class InputRouteSource {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    virtual ~InputRouteSource() = default;
    // The route's name ("Speaker", "HeadsetInOut", ...); none when it cannot be read.
    virtual std::optional<std::string> currentRouteName() = 0;
    // The listener is called on the main run loop after each change, until
    // it is removed; a change already under way when it is removed is not told.
    virtual ListenerId addRouteChangeListener(Listener listener) = 0;
    virtual void removeRouteChangeListener(ListenerId id) = 0;
};
