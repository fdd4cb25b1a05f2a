#pragma once
// Delayed calls of a selector of the receiver, once, on the current run loop
// in its default mode. The delayed call holds the receiver until it has run,
// so it never runs on a destroyed object.

#include <memory>

#include "foundation/timers/NXSelector.h"
#include "platform/runloop/RunLoop.h"

namespace SimplifiedDelay {

template <class T, class M>
void performSelectorAfterDelay(const std::shared_ptr<T>& receiver, M selector, double delay) {
  auto target = nx_detail::targetFor<M>(receiver);
  NXSelector sel(selector);
  platform::runloop::RunLoop::current().scheduleTimer(
      delay, false, [target, sel] { sel.call(target.get(), nullptr); },
      platform::runloop::Mode::Default);
}

template <class T, class M>
void performSmallDelaySelector(const std::shared_ptr<T>& receiver, M selector) {
  performSelectorAfterDelay(receiver, selector, 0.1);
}

}  // namespace SimplifiedDelay
