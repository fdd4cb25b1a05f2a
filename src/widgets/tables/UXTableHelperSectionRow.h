#pragma once
// One row of a described table: its texts, its control (made by the become
// makers), its actions and its toggle group. Targets are not owned; an action
// object is, except a row's own self as a toggle-group member.

#include "foundation/timers/NXTargetAction.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UXTableHelperSection;

class UXTableHelperSectionRow : public platform::ui::Object, public platform::ui::TextFieldDelegate {
public:
    using Rect = platform::ui::Rect;

    UXTableHelperSectionRow();
    std::uint32_t serial() const { return serial_; }

    // Control makers; each keeps the control in the row.
    void becomeSwitch(bool on);
    void becomeSlider(float value);
    void becomeTextField(std::string const& text);
    void becomeTextFieldWithPlaceHolder(std::string const& text, std::string const& placeholder);
    void becomeTextView(std::string const& text);
    // No image, or one of no width: 100 x 30 and a row 40 high.
    void becomeImage(std::shared_ptr<platform::ui::Image> image);
    void becomeImageWithSize(std::shared_ptr<platform::ui::Image> image, platform::ui::Size size);

    // On a slider row the action goes to the slider (touch-up or value
    // changed), on a switch row to the switch; otherwise it is the tap action.
    // Make the control first. Controls' actions are called without argument.
    template <class T, class M>
    void setActionTargetWithSelector(std::shared_ptr<T> const& target, M selector);
    template <class T, class M>
    void setActionTargetWithSelectorWithObject(std::shared_ptr<T> const& target, M selector, std::any object);
    template <class T, class M>
    void setAccessoryTargetWithSelector(std::shared_ptr<T> const& target, M selector, std::optional<std::any> object = {});
    template <class T, class M>
    void setDeleteActionTargetWithSelector(std::shared_ptr<T> const& target, M selector,
                                           std::optional<std::any> object = {});
    template <class T, class M>
    void setGroupActionTargetWithSelector(std::shared_ptr<T> const& target, M selector) {
        groupAction_.setTargetWithAction(target, selector);
    }

    // Scrolls the row's table so that the row stands in the middle, animated.
    void scrollAtVisible();
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    // The stored calls.
    NXTargetAction const& action() const { return action_; }
    NXTargetAction& action() { return action_; }
    NXTargetAction const& accessoryAction() const { return accessory_; }
    NXTargetAction const& groupAction() const { return groupAction_; }
    NXTargetAction const& deleteAction() const { return delete_; }
    bool hasAction() const { return action_.target() && action_.action(); }
    std::any actionObject() const { return action_.hasArgument() ? action_.argument() : std::any{}; }

    std::optional<std::string> detail;
    std::string title;
    std::shared_ptr<platform::ui::View> subView;
    int height = 44;
    int accessoryType = 0;
    Rect subViewBounds, textFieldBounds, textViewBounds, switchBounds, imageBounds, sliderBounds;
    bool beButton = false, buttonIsEnabled = true, contentIsLoading = false;
    std::shared_ptr<platform::ui::Switch> switchObject;
    std::shared_ptr<platform::ui::Slider> sliderObject;
    std::shared_ptr<platform::ui::TextField> textFieldObject;
    std::shared_ptr<platform::ui::TextView> textViewObject;
    std::shared_ptr<platform::ui::ImageView> imageViewObject;
    bool reloadViews = false;
    bool sliderActionOnMouseUp = false;
    std::optional<std::string> ref, groupA, groupB;
    bool toggleInGroupA = false;
    int groupIndex = 0;
    int editingStyle = 0;
    bool cellIsInteractive = false;
    float contentRightMargin = 0;

    std::shared_ptr<UXTableHelperSection> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<UXTableHelperSection> p) { parent_ = std::move(p); }

private:
    template <class T, class M>
    void attach(std::shared_ptr<T> const& target, M selector, std::optional<std::any> object);

    std::uint32_t serial_;
    NXTargetAction action_, accessory_, groupAction_, delete_;
    std::weak_ptr<UXTableHelperSection> parent_;
};

template <class T, class M>
void UXTableHelperSectionRow::attach(std::shared_ptr<T> const& target, M selector, std::optional<std::any> object) {
    namespace CE = platform::ui::ControlEvent;
    std::shared_ptr<platform::ui::Control> control;
    unsigned events = CE::ValueChanged;
    if (sliderObject) {
        control = sliderObject;
        if (sliderActionOnMouseUp) events = CE::TouchUpInside;
    } else if (switchObject) {
        control = switchObject;
    }
    if (control) {
        auto record = NXTargetAction::createWithTargetWithAction(target, selector);
        control->addTarget(std::weak_ptr<void>(target), [record](platform::ui::Control&) { record->performCall(); },
                           events);
        return;
    }
    if (object) action_.setTargetWithActionWithObject(target, selector, std::move(*object));
    else action_.setTargetWithAction(target, selector);
}

template <class T, class M>
void UXTableHelperSectionRow::setActionTargetWithSelector(std::shared_ptr<T> const& target, M selector) {
    attach(target, selector, std::nullopt);
}

template <class T, class M>
void UXTableHelperSectionRow::setActionTargetWithSelectorWithObject(std::shared_ptr<T> const& target, M selector,
                                                                     std::any object) {
    attach(target, selector, std::move(object));
}

template <class T, class M>
void UXTableHelperSectionRow::setAccessoryTargetWithSelector(std::shared_ptr<T> const& target, M selector,
                                                              std::optional<std::any> object) {
    if (object) accessory_.setTargetWithActionWithObject(target, selector, std::move(*object));
    else accessory_.setTargetWithAction(target, selector);
}

template <class T, class M>
void UXTableHelperSectionRow::setDeleteActionTargetWithSelector(std::shared_ptr<T> const& target, M selector,
                                                                 std::optional<std::any> object) {
    if (object) delete_.setTargetWithActionWithObject(target, selector, std::move(*object));
    else delete_.setTargetWithAction(target, selector);
}
