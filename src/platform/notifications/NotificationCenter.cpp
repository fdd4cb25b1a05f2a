/*
 * Keeps one flat list of observers and calls those matching a posted name and sender,
 * synchronously on the posting thread. A post first notes the tokens of its matches, then looks
 * each up again just before its call, so handlers may add or remove observers meanwhile. An
 * observer added during a post waits for the next one.
 */
#include "platform/notifications/NotificationCenter.h"

#include <algorithm>

namespace platform::notifications {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Handler handler, const void* sender) {
    Token const token = mNext++;
    mObservers.push_back({token, std::move(name), sender, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(mObservers, [token](Observer const& o) { return o.token == token; });
}

void NotificationCenter::postNotification(std::string const& name, const void* sender, Value object) {
    Notification const note{name, sender, std::move(object)};
    // Tokens rather than iterators, since a handler that adds or removes observers can shift or
    // reallocate the vector.
    std::vector<Token> targets;
    for (auto const& o : mObservers)
        if (o.name == name && (o.sender == nullptr || o.sender == sender))
            targets.push_back(o.token);
    for (Token token : targets) {
        auto it =
            std::find_if(mObservers.begin(), mObservers.end(), [token](Observer const& o) { return o.token == token; });
        if (it == mObservers.end())
            continue;                // removed by an earlier handler
        auto handler = it->handler;  // kept alive while it runs
        (*handler)(note);
    }
}

}  // namespace platform::notifications
