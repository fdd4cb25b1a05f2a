#include "foundation/timers/NXTargetAction.h"

std::shared_ptr<NXTargetAction> NXTargetAction::empty() { return std::make_shared<NXTargetAction>(); }

std::any NXTargetAction::call(const std::any* object) const {
    if (!action_)
        return {};
    auto target = target_.lock();  // alive for the whole call
    if (!target)
        return {};
    nx_detail::checkClasses(targetClass_, action_);
    auto action = action_;  // the call may set a new action on this record
    return action.call(target.get(), object);
}

std::any NXTargetAction::performCall() const { return call(hasArgument_ ? &argument_ : nullptr); }

std::any NXTargetAction::performCallWithObject(const std::any& object) const { return call(&object); }
