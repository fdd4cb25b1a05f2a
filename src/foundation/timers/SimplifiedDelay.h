#pragma once
// Delayed calls of a selector of the receiver, once, on the current run loop
// in its default mode. The delayed call holds the receiver until it has run
// or is cancelled, so it never runs on a destroyed object.

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/timers/NXSelector.h"
#include "platform/runloop/RunLoop.h"

namespace SimplifiedDelay {

namespace detail {
// The timers still to fire, by receiver. Main thread only.
inline std::unordered_map<const void*, std::vector<std::weak_ptr<platform::runloop::Timer>>>& pending() {
    static std::unordered_map<const void*, std::vector<std::weak_ptr<platform::runloop::Timer>>> timers;
    return timers;
}
inline void forget(const void* receiver) {
    auto& all = pending();
    auto it = all.find(receiver);
    if (it == all.end())
        return;
    std::erase_if(it->second, [](const auto& t) {
        auto timer = t.lock();
        return !timer || !timer->isValid();
    });
    if (it->second.empty())
        all.erase(it);
}
}  // namespace detail

template <class T, class M>
void performSelectorAfterDelay(const std::shared_ptr<T>& receiver, M selector, double delay) {
    auto target = nx_detail::targetFor<M>(receiver);
    const void* key = receiver.get();
    NXSelector sel(selector);
    auto timer = platform::runloop::RunLoop::current().scheduleTimer(
        delay, false,
        [target, sel, key] {
            sel.call(target.get(), nullptr);
            detail::forget(key);
        },
        platform::runloop::Mode::Default);
    detail::forget(key);
    detail::pending()[key].push_back(timer);
}

template <class T, class M>
void performSmallDelaySelector(const std::shared_ptr<T>& receiver, M selector) {
    performSelectorAfterDelay(receiver, selector, 0.1);
}

// Cancels every delayed call aimed at receiver that has not run yet, and
// lets go of the receiver they held.
inline void cancelPreviousPerformRequestsWithTarget(const void* receiver) {
    auto& all = detail::pending();
    auto it = all.find(receiver);
    if (it == all.end())
        return;
    auto timers = std::move(it->second);
    all.erase(it);
    for (const auto& t : timers)
        if (auto timer = t.lock())
            timer->invalidate();
}

template <class T>
void cancelPreviousPerformRequestsWithTarget(const std::shared_ptr<T>& receiver) {
    cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(receiver.get()));
}

}  // namespace SimplifiedDelay
