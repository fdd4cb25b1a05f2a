/*
 * Keeps the enabled, highlighted and selected flags of a control and turns touches into events for
 * its registered targets. A touch that begins while the control is enabled starts tracking; moves,
 * the end or a cancel then update the highlight and send the matching events, and are ignored when
 * nothing is tracked. The setters call stateDidChange() only when a flag really changes.
 */
#include "platform/ui/Control.h"

#include "platform/ui/LayoutValues.h"

#include <algorithm>

namespace platform::ui {

unsigned Control::state() const {
    return (highlighted_ ? ControlState::Highlighted : 0) | (enabled_ ? 0 : ControlState::Disabled) |
           (selected_ ? ControlState::Selected : 0);
}

void Control::setEnabled(bool on) {
    if (enabled_ == on)
        return;
    enabled_ = on;
    stateDidChange();
}

void Control::setHighlighted(bool on) {
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    stateDidChange();
}

void Control::setSelected(bool on) {
    if (selected_ == on)
        return;
    selected_ = on;
    stateDidChange();
}

void Control::addTarget(std::weak_ptr<void> target, Action action, unsigned events) {
    if (!action || events == 0)
        return;
    targets_.push_back({std::move(target), true, std::move(action), events});
}

void Control::addTarget(std::nullptr_t, Action action, unsigned events) {
    if (!action || events == 0)
        return;
    // weak = false marks an entry that cannot expire, so sendActionsForControlEvents runs it
    // without a lock.
    targets_.push_back({{}, false, std::move(action), events});
}

void Control::removeTarget(void const* target, unsigned events) {
    for (auto& t : targets_) {
        auto held = t.target.lock();
        // Targets are matched by address. Null removes the entries added with nullptr, and also
        // those whose weak target is gone, since lock() then gives null too.
        if (held.get() == target || (target == nullptr && !t.weak))
            t.events &= ~events;
    }
    std::erase_if(targets_, [](Target const& t) { return t.events == 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    // A copy: an action may add or remove targets, or release this control.
    auto keep = shared_from_this();
    auto targets = targets_;
    for (auto const& t : targets) {
        if ((t.events & events) == 0)
            continue;
        if (t.weak) {
            auto held = t.target.lock();
            if (!held)
                continue;
            t.action(*this);
        } else {
            t.action(*this);
        }
    }
    // Expired targets are swept after the actions; keep makes sure targets_ still exists here even
    // if an action released the control.
    std::erase_if(targets_, [](Target const& t) { return t.weak && t.target.expired(); });
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (auto const& t : targets_)
        all |= t.events;
    return all;
}

bool Control::touchIsInside(Touch const& t) const {
    // With 70 points of slack, a control 100 points wide still counts x = 150 as inside, but not x
    // = 180.
    return bounds().outset(kTrackingSlack).contains(t.locationInView(this));
}

void Control::touchesBegan(Touches const& touches, Event const&) {
    if (!enabled_ || touches.empty())
        return;
    tracking_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    if (touches.front()->tapCount() > 1)
        sendActionsForControlEvents(ControlEvent::TouchDownRepeat);
}

void Control::touchesMoved(Touches const& touches, Event const&) {
    if (!tracking_ || touches.empty())
        return;
    bool inside = touchIsInside(*touches.front());
    // Read before setHighlighted() overwrites it, to tell a crossing of the edge from a move on
    // one side. Leaving sends 8 | 32 = 40 in one call, so an action listening to both events runs
    // once.
    bool was = highlighted_;
    setHighlighted(inside);
    unsigned e = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (inside != was)
        e |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    sendActionsForControlEvents(e);
}

void Control::touchesEnded(Touches const& touches, Event const&) {
    if (!tracking_ || touches.empty())
        return;
    // Cleared before the actions run, so they see the control as no longer tracking.
    tracking_ = false;
    bool inside = touchIsInside(*touches.front());
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(Touches const&, Event const&) {
    if (!tracking_)
        return;
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

bool Control::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    // Goes through the virtual setters, so overrides in subclasses see these values as well.
    if (name == "enabled")
        setEnabled(parseBool(value));
    else if (name == "selected")
        setSelected(parseBool(value));
    else if (name == "highlighted")
        setHighlighted(parseBool(value));
    else
        return View::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
