#pragma once
// Views that send actions to targets on touch events. Default tracking:
// highlighted while the finger is down over the control (70 points of slack),
// TouchDown, TouchUpInside or TouchUpOutside, TouchCancel. Subclasses that
// track touches themselves override the touch methods and send their own events.

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

namespace ControlEvent {
constexpr unsigned TouchDown = 1;
constexpr unsigned TouchDownRepeat = 2;
constexpr unsigned TouchDragInside = 4;
constexpr unsigned TouchDragOutside = 8;
constexpr unsigned TouchDragEnter = 16;
constexpr unsigned TouchDragExit = 32;
constexpr unsigned TouchUpInside = 64;
constexpr unsigned TouchUpOutside = 128;
constexpr unsigned TouchCancel = 256;
constexpr unsigned ValueChanged = 4096;
constexpr unsigned AllTouchEvents = 0x0fff;
constexpr unsigned AllEvents = 0xffffffff;
}  // namespace ControlEvent

namespace ControlState {
constexpr unsigned Normal = 0;
constexpr unsigned Highlighted = 1;
constexpr unsigned Disabled = 2;
constexpr unsigned Selected = 4;
}  // namespace ControlState

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    static constexpr float kTrackingSlack = 70;

    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool on);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool on);
    bool isTracking() const { return tracking_; }
    unsigned state() const;

    // The action runs for any of events while target lives; a null target
    // means the action's own captures decide. Targets are not owned.
    void addTarget(std::weak_ptr<void> target, Action action, unsigned events);
    void addTarget(std::nullptr_t, Action action, unsigned events);
    // Drops the actions of target for events (all of them for AllEvents).
    void removeTarget(void const* target, unsigned events = ControlEvent::AllEvents);
    void sendActionsForControlEvents(unsigned events);
    // Events some target listens to.
    unsigned allControlEvents() const;

    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;

    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

protected:
    // Called when state() changes; redraws by default.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool touchIsInside(Touch const& t) const;

private:
    struct Target {
        std::weak_ptr<void> target;
        bool weak = false;
        Action action;
        unsigned events = 0;
    };
    std::vector<Target> targets_;
    bool enabled_ = true, highlighted_ = false, selected_ = false, tracking_ = false;
};

}  // namespace platform::ui
