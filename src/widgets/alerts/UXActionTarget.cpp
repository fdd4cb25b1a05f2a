/*
 * Matches selectors to a target by class and calls them on the weakly held object.
 */
#include "widgets/alerts/UXActionTarget.h"

void UXActionTarget::check(NXSelector const& selector) const {
    if (selector && selector.targetClass() != targetClass)
        throw std::logic_error("an alert's selectors are members of its target's class");
}

void UXActionTarget::send(NXSelector const& selector, std::any const* object) const {
    if (!selector)
        return;
    // The locked pointer keeps the target alive during the call.
    if (auto target = this->object.lock())
        selector.call(target.get(), object);
}
