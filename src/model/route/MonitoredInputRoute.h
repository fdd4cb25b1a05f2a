#pragma once
// The desktop's route source: the sound server's default output and input,
// watched by a route monitor whose changes are posted to the main run loop.
// Without a sound server the route cannot be read.

#include <map>
#include <memory>

#include "model/route/InputRouteSource.h"
#include "platform/audio/RouteMonitor.h"

class MonitoredInputRoute : public InputRouteSource {
public:
    // Connects at once; main thread.
    MonitoredInputRoute();
    ~MonitoredInputRoute() override;
    MonitoredInputRoute(const MonitoredInputRoute&) = delete;
    MonitoredInputRoute& operator=(const MonitoredInputRoute&) = delete;

    std::optional<std::string> currentRouteName() override;
    ListenerId addRouteChangeListener(Listener listener) override;
    void removeRouteChangeListener(ListenerId id) override;

private:
    // What the monitor thread's posts reach, held weakly by them.
    struct Listeners {
        std::map<ListenerId, Listener> byId;
        ListenerId next = 1;
        void tell();
    };

    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    platform::audio::RouteMonitor monitor_;
    bool connected_ = false;
};
