#pragma once
// The target of an alert's or sheet's selectors: not owned, so a target gone
// by the answer gets nothing. The selectors must be members of the class the
// target is given as.

#include "foundation/timers/NXSelector.h"

#include <memory>
#include <typeindex>

struct UXActionTarget {
    UXActionTarget() = default;
    UXActionTarget(std::nullptr_t) {}
    template <class T>
    UXActionTarget(std::shared_ptr<T> const& target) : object(target), targetClass(typeid(T)) {}

    // Refuses (std::logic_error) a present selector of another class.
    void check(NXSelector const& selector) const;
    // Sends the selector when it is present and the target lives; object
    // null means no argument.
    void send(NXSelector const& selector, std::any const* object) const;

    std::weak_ptr<void> object;
    std::type_index targetClass{typeid(void)};
};
