#pragma once
// A stored call: a target (not owned: a call on a target that is gone does
// nothing), an action of the target's class and an optional argument that the
// record owns. Main thread only.

#include <any>
#include <memory>
#include <typeindex>

#include "foundation/timers/NXSelector.h"

class NXTargetAction {
public:
    NXTargetAction() = default;

    // A record that calls nothing.
    static std::shared_ptr<NXTargetAction> empty();
    template <class T, class M>
    static std::shared_ptr<NXTargetAction> createWithTargetWithAction(const std::shared_ptr<T>& target, M action);
    template <class T, class M>
    static std::shared_ptr<NXTargetAction> createWithTargetWithActionWithObject(const std::shared_ptr<T>& target,
                                                                                M action, std::any argument);

    // Plain calls then go without argument; a stored argument stays owned.
    template <class T, class M>
    void setTargetWithAction(const std::shared_ptr<T>& target, M action) {
        setTarget(nx_detail::targetFor<M>(target));
        action_ = NXSelector(action);
        hasArgument_ = false;
    }
    template <class T, class M>
    void setTargetWithActionWithObject(const std::shared_ptr<T>& target, M action, std::any argument) {
        setTarget(nx_detail::targetFor<M>(target));
        action_ = NXSelector(action);
        argument_ = std::move(argument);
        hasArgument_ = true;
    }

    // The target while it lives, else null.
    std::shared_ptr<void> target() const { return target_.lock(); }
    // The target is given as the class of the action's member.
    template <class T>
    void setTarget(const std::shared_ptr<T>& target) {
        target_ = target;
        targetClass_ = typeid(T);
    }
    void setTarget(std::nullptr_t) { target_.reset(); }
    const NXSelector& action() const { return action_; }
    void setAction(NXSelector action) { action_ = std::move(action); }
    bool hasArgument() const { return hasArgument_; }
    const std::any& argument() const { return argument_; }
    // Replaces the owned argument; whether plain calls pass it is unchanged.
    void setArgument(std::any argument) { argument_ = std::move(argument); }

    // Nil (empty) when the target is missing or gone or there is no action;
    // otherwise what the action returns. An argument of a type the action does
    // not take throws std::bad_any_cast.
    std::any performCall() const;
    std::any performCallWithObject(const std::any& object) const;

private:
    std::any call(const std::any* object) const;

    std::weak_ptr<void> target_;
    std::type_index targetClass_{typeid(void)};
    NXSelector action_;
    bool hasArgument_ = false;
    std::any argument_;
};

template <class T, class M>
std::shared_ptr<NXTargetAction> NXTargetAction::createWithTargetWithAction(const std::shared_ptr<T>& target, M action) {
    auto record = std::make_shared<NXTargetAction>();
    record->setTargetWithAction(target, action);
    return record;
}

template <class T, class M>
std::shared_ptr<NXTargetAction> NXTargetAction::createWithTargetWithActionWithObject(const std::shared_ptr<T>& target,
                                                                                     M action, std::any argument) {
    auto record = std::make_shared<NXTargetAction>();
    record->setTargetWithActionWithObject(target, action, std::move(argument));
    return record;
}

// The root-object extension: records with the receiver as target.
namespace NXTargetActionCategory {

template <class T, class M>
std::shared_ptr<NXTargetAction> targetAction(const std::shared_ptr<T>& receiver, M action) {
    return NXTargetAction::createWithTargetWithAction(receiver, action);
}

template <class T, class M>
std::shared_ptr<NXTargetAction> targetActionWithObject(const std::shared_ptr<T>& receiver, M action,
                                                       std::any argument) {
    return NXTargetAction::createWithTargetWithActionWithObject(receiver, action, std::move(argument));
}

}  // namespace NXTargetActionCategory
