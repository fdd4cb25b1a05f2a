#pragma once
// Named notifications delivered at once to every observer of the name, in
// the order they registered. Main thread only, like the objects that use it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/defaults/Value.h"

namespace platform::notifications {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    Value object;
};

class NotificationCenter {
public:
    using Handler = std::function<void(Notification const&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // sender null: notifications of that name from any sender.
    Token addObserver(std::string name, Handler handler, const void* sender = nullptr);
    // Safe from inside a handler: a removed observer gets nothing more, even
    // from the notification being delivered.
    void removeObserver(Token token);
    void postNotification(std::string const& name, const void* sender = nullptr, Value object = {});

    std::size_t observerCount() const { return mObservers.size(); }

private:
    struct Observer {
        Token token;
        std::string name;
        const void* sender;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Observer> mObservers;
    Token mNext = 1;
};

}  // namespace platform::notifications
