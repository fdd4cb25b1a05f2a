/*
 * Passes the route monitor's changes to registered listeners by way of the main run loop, and
 * answers name queries from the monitor's current route.
 */
#include "model/route/MonitoredInputRoute.h"

#include <vector>

#include "platform/runloop/RunLoop.h"

MonitoredInputRoute::MonitoredInputRoute() {
    connected_ = monitor_.Connect();
    // A post may still be queued when this object is destroyed; the weak pointer then fails to
    // lock and nothing is told.
    std::weak_ptr<Listeners> listeners = listeners_;
    monitor_.SetListener([listeners](const platform::audio::AudioRoute&, const platform::audio::AudioRoute&) {
        platform::runloop::RunLoop::main().post([listeners] {
            if (const auto alive = listeners.lock())
                alive->tell();
        });
    });
}

MonitoredInputRoute::~MonitoredInputRoute() { monitor_.SetListener(nullptr); }

std::optional<std::string> MonitoredInputRoute::currentRouteName() {
    if (!connected_ || !monitor_.IsConnected())
        return std::nullopt;
    return monitor_.Current().name;
}

InputRouteSource::ListenerId MonitoredInputRoute::addRouteChangeListener(Listener listener) {
    const ListenerId id = listeners_->next++;
    listeners_->byId.emplace(id, std::move(listener));
    return id;
}

void MonitoredInputRoute::removeRouteChangeListener(ListenerId id) { listeners_->byId.erase(id); }

void MonitoredInputRoute::Listeners::tell() {
    // A listener may remove itself or another while it is told.
    std::vector<ListenerId> ids;
    // The ids are copied first, so a listener added during the round waits for the next change.
    for (const auto& entry : byId)
        ids.push_back(entry.first);
    for (const ListenerId id : ids) {
        const auto found = byId.find(id);
        if (found == byId.end())
            continue;
        // Called through a copy, because a listener that removes itself erases the stored function
        // while it runs.
        const Listener listener = found->second;
        listener();
    }
}
