/*
 * Stores what describes one table row, with the templates that wire up its calls. Make a slider or
 * switch first, set sliderActionOnMouseUp next, and only then set the action, because attach looks
 * at those fields at that moment to choose between the control and the tap action. Accessory,
 * group and delete calls go to records of their own, whatever control the row has. In a toggle
 * group the row's accessory type, groupA and groupIndex hold the state that the section reads and
 * writes.
 */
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
    // Sets the row height from size.height alone. A later setHeight overrides it, and one made
    // before is lost.
    void becomeImageWithSize(std::shared_ptr<platform::ui::Image> image, platform::ui::Size size);

    // On a slider row the action goes to the slider (touch-up or value
    // changed), on a switch row to the switch; otherwise it is the tap action.
    // Make the control first. Controls' actions are called without argument.
    template <class T, class M>
    void setActionTargetWithSelector(std::shared_ptr<T> const& target, M selector);
    // The object is passed on just for a tap action. On a row with a slider or switch it is
    // dropped, since the control's call is made without argument.
    template <class T, class M>
    void setActionTargetWithSelectorWithObject(std::shared_ptr<T> const& target, M selector, std::any object);
    template <class T, class M>
    void setAccessoryTargetWithSelector(std::shared_ptr<T> const& target, M selector,
                                        std::optional<std::any> object = {});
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
    // The section uses this to install a toggle member's tap handler directly, past the choice
    // made in attach, so the handler lands here even if the row has a switch or slider.
    NXTargetAction& action() { return action_; }
    NXTargetAction const& accessoryAction() const { return accessory_; }
    NXTargetAction const& groupAction() const { return groupAction_; }
    NXTargetAction const& deleteAction() const { return delete_; }
    // Setting an action on a slider or switch row does not make this true, because attach then
    // leaves action_ untouched.
    bool hasAction() const { return action_.target() && action_.action(); }
    std::any actionObject() const { return action_.hasArgument() ? action_.argument() : std::any{}; }

    // The row's description.
    std::optional<std::string> const& detail() const { return detail_; }
    void setDetail(std::optional<std::string> v) { detail_ = std::move(v); }
    std::string const& title() const { return title_; }
    void setTitle(std::string v) { title_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& subView() const { return subView_; }
    void setSubView(std::shared_ptr<platform::ui::View> v) { subView_ = std::move(v); }
    int height() const { return height_; }
    void setHeight(int v) { height_ = v; }
    int accessoryType() const { return accessoryType_; }
    // On a toggle member this also changes the selection, which getTogglesGroupSelection reads
    // from the checkmark. It does not clear the other members, so use togglesGroupSetSelection to
    // make a choice.
    void setAccessoryType(int v) { accessoryType_ = v; }
    Rect subViewBounds() const { return subViewBounds_; }
    void setSubViewBounds(Rect v) { subViewBounds_ = v; }
    Rect textFieldBounds() const { return textFieldBounds_; }
    void setTextFieldBounds(Rect v) { textFieldBounds_ = v; }
    Rect textViewBounds() const { return textViewBounds_; }
    void setTextViewBounds(Rect v) { textViewBounds_ = v; }
    Rect switchBounds() const { return switchBounds_; }
    void setSwitchBounds(Rect v) { switchBounds_ = v; }
    Rect imageBounds() const { return imageBounds_; }
    void setImageBounds(Rect v) { imageBounds_ = v; }
    Rect sliderBounds() const { return sliderBounds_; }
    void setSliderBounds(Rect v) { sliderBounds_ = v; }
    bool beButton() const { return beButton_; }
    void setBeButton(bool v) { beButton_ = v; }
    bool buttonIsEnabled() const { return buttonIsEnabled_; }
    void setButtonIsEnabled(bool v) { buttonIsEnabled_ = v; }
    bool contentIsLoading() const { return contentIsLoading_; }
    void setContentIsLoading(bool v) { contentIsLoading_ = v; }
    std::shared_ptr<platform::ui::Switch> const& switchObject() const { return switchObject_; }
    // Replacing a control does not carry its action over, because attach registered that with the
    // old object.
    void setSwitchObject(std::shared_ptr<platform::ui::Switch> v) { switchObject_ = std::move(v); }
    std::shared_ptr<platform::ui::Slider> const& sliderObject() const { return sliderObject_; }
    void setSliderObject(std::shared_ptr<platform::ui::Slider> v) { sliderObject_ = std::move(v); }
    std::shared_ptr<platform::ui::TextField> const& textFieldObject() const { return textFieldObject_; }
    void setTextFieldObject(std::shared_ptr<platform::ui::TextField> v) { textFieldObject_ = std::move(v); }
    std::shared_ptr<platform::ui::TextView> const& textViewObject() const { return textViewObject_; }
    void setTextViewObject(std::shared_ptr<platform::ui::TextView> v) { textViewObject_ = std::move(v); }
    std::shared_ptr<platform::ui::ImageView> const& imageViewObject() const { return imageViewObject_; }
    void setImageViewObject(std::shared_ptr<platform::ui::ImageView> v) { imageViewObject_ = std::move(v); }
    bool reloadViews() const { return reloadViews_; }
    void setReloadViews(bool v) { reloadViews_ = v; }
    bool sliderActionOnMouseUp() const { return sliderActionOnMouseUp_; }
    // Call this before setting the action: attach picks the event once, and an action already
    // registered keeps the one it got.
    void setSliderActionOnMouseUp(bool v) { sliderActionOnMouseUp_ = v; }
    std::optional<std::string> const& ref() const { return ref_; }
    void setRef(std::optional<std::string> v) { ref_ = std::move(v); }
    std::optional<std::string> const& groupA() const { return groupA_; }
    // nullopt means no group; the section's group searches skip such a row, even when the name
    // asked for is empty.
    void setGroupA(std::optional<std::string> v) { groupA_ = std::move(v); }
    std::optional<std::string> const& groupB() const { return groupB_; }
    void setGroupB(std::optional<std::string> v) { groupB_ = std::move(v); }
    bool toggleInGroupA() const { return toggleInGroupA_; }
    void setToggleInGroupA(bool v) { toggleInGroupA_ = v; }
    int groupIndex() const { return groupIndex_; }
    // Avoid -1 as an index, since getTogglesGroupSelection returns that when nothing is checked.
    void setGroupIndex(int v) { groupIndex_ = v; }
    int editingStyle() const { return editingStyle_; }
    void setEditingStyle(int v) { editingStyle_ = v; }
    bool cellIsInteractive() const { return cellIsInteractive_; }
    void setCellIsInteractive(bool v) { cellIsInteractive_ = v; }
    float contentRightMargin() const { return contentRightMargin_; }
    void setContentRightMargin(float v) { contentRightMargin_ = v; }

    std::shared_ptr<UXTableHelperSection> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<UXTableHelperSection> p) { parent_ = std::move(p); }

private:
    template <class T, class M>
    void attach(std::shared_ptr<T> const& target, M selector, std::optional<std::any> object);

    // Taken in the constructor from a counter shared by all rows, and no setter changes it, so it
    // tells apart rows with equal titles.
    std::uint32_t serial_;
    std::optional<std::string> detail_;
    std::string title_;
    std::shared_ptr<platform::ui::View> subView_;
    // The makers for switch, slider, text field and text view leave this as it is; the image
    // makers overwrite it.
    int height_ = 44;
    int accessoryType_ = 0;
    Rect subViewBounds_;
    Rect textFieldBounds_;
    Rect textViewBounds_;
    Rect switchBounds_;
    Rect imageBounds_;
    Rect sliderBounds_;
    bool beButton_ = false;
    bool buttonIsEnabled_ = true;
    bool contentIsLoading_ = false;
    // Several of these can be set at once, as a maker replaces just its own kind. attach then
    // prefers the slider to the switch and ignores the others.
    std::shared_ptr<platform::ui::Switch> switchObject_;
    std::shared_ptr<platform::ui::Slider> sliderObject_;
    std::shared_ptr<platform::ui::TextField> textFieldObject_;
    std::shared_ptr<platform::ui::TextView> textViewObject_;
    std::shared_ptr<platform::ui::ImageView> imageViewObject_;
    // Raised for each member of a group when a selection is set, also for those whose accessory
    // stayed the same.
    bool reloadViews_ = false;
    bool sliderActionOnMouseUp_ = false;
    std::optional<std::string> ref_;
    std::optional<std::string> groupA_;
    std::optional<std::string> groupB_;
    bool toggleInGroupA_ = false;
    int groupIndex_ = 0;
    int editingStyle_ = 0;
    bool cellIsInteractive_ = false;
    float contentRightMargin_ = 0;
    NXTargetAction action_, accessory_, groupAction_, delete_;
    // Weak, because the section owns the row through its list. A row that outlives its section
    // gets null from parent().
    std::weak_ptr<UXTableHelperSection> parent_;
};

// Decides where a row's action goes. A slider wins over a switch, and with neither the call is
// stored in action_ for a tap. A slider with sliderActionOnMouseUp on registers for TouchUpInside;
// with it off, and for a switch, the event is ValueChanged.
template <class T, class M>
void UXTableHelperSectionRow::attach(std::shared_ptr<T> const& target, M selector, std::optional<std::any> object) {
    namespace CE = platform::ui::ControlEvent;
    std::shared_ptr<platform::ui::Control> control;
    unsigned events = CE::ValueChanged;
    if (sliderObject_) {
        control = sliderObject_;
        if (sliderActionOnMouseUp_)
            events = CE::TouchUpInside;
    } else if (switchObject_) {
        control = switchObject_;
    }
    if (control) {
        // The call gets a record of its own, which the lambda captures by value, so it does not
        // depend on action_ or on what is stored there later.
        auto record = NXTargetAction::createWithTargetWithAction(target, selector);
        // The target goes in as a weak_ptr, so this argument does not keep it alive.
        control->addTarget(
            std::weak_ptr<void>(target), [record](platform::ui::Control&) { record->performCall(); }, events);
        return;
    }
    if (object)
        action_.setTargetWithActionWithObject(target, selector, std::move(*object));
    else
        action_.setTargetWithAction(target, selector);
}

template <class T, class M>
void UXTableHelperSectionRow::setActionTargetWithSelector(std::shared_ptr<T> const& target, M selector) {
    attach(target, selector, std::nullopt);
}

template <class T, class M>
void UXTableHelperSectionRow::setActionTargetWithSelectorWithObject(std::shared_ptr<T> const& target, M selector,
                                                                    std::any object) {
    // The optional made here has a value even if the any inside is empty, so on a tap row attach
    // takes the branch that stores an object.
    attach(target, selector, std::move(object));
}

template <class T, class M>
void UXTableHelperSectionRow::setAccessoryTargetWithSelector(std::shared_ptr<T> const& target, M selector,
                                                             std::optional<std::any> object) {
    if (object)
        accessory_.setTargetWithActionWithObject(target, selector, std::move(*object));
    else
        accessory_.setTargetWithAction(target, selector);
}

template <class T, class M>
void UXTableHelperSectionRow::setDeleteActionTargetWithSelector(std::shared_ptr<T> const& target, M selector,
                                                                std::optional<std::any> object) {
    // Without an object the call is stored in the form that takes no argument, so the selector
    // must suit the form chosen here.
    if (object)
        delete_.setTargetWithActionWithObject(target, selector, std::move(*object));
    else
        delete_.setTargetWithAction(target, selector);
}
