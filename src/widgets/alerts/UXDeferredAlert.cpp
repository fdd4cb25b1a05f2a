/*
 * Shows a platform alert and, when a button is pressed, sends that button's selector to a weakly
 * held target. The shorter show methods fill in defaults and forward to the next longer one, so
 * they all end in the longest, which checks the selectors, builds the alert and shows it. The
 * alert owns itself from then on, so callers keep no reference. Either callback, an answer or a
 * dismissal without one, gives up that ownership and lets the alert go.
 */
#include "widgets/alerts/UXDeferredAlert.h"

#include <vector>

using Title = UXDeferredAlert::Title;

void UXDeferredAlert::showWithMessage(std::string message) { showWithTitleMessage(std::nullopt, std::move(message)); }

// With no target and no action, pressing the default cancel button only closes the alert.
void UXDeferredAlert::showWithTitleMessage(Title title, std::string message) {
    showWithTitleMessageTargetButtonCancelActionCancel(std::move(title), std::move(message), nullptr,
                                                       kDefaultCancelTitle, nullptr);
}

// An absent first button ends the list of further buttons, leaving cancel alone.
void UXDeferredAlert::showWithTitleMessageTargetButtonCancelActionCancel(Title title, std::string message,
                                                                         UXActionTarget target, Title buttonCancel,
                                                                         NXSelector actionCancel) {
    showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(std::move(title), std::move(message),
                                                                     std::move(target), std::move(buttonCancel),
                                                                     std::nullopt, std::move(actionCancel), nullptr);
}

void UXDeferredAlert::showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(
    Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, NXSelector actionCancel,
    NXSelector action1) {
    showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2(
        std::move(title), std::move(message), std::move(target), std::move(buttonCancel), std::move(button1),
        std::nullopt, std::move(actionCancel), std::move(action1), nullptr);
}

// Passes an empty object on, for actions that need no argument.
void UXDeferredAlert::showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2(
    Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
    NXSelector actionCancel, NXSelector action1, NXSelector action2) {
    showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2Object(
        std::move(title), std::move(message), std::move(target), std::move(buttonCancel), std::move(button1),
        std::move(button2), std::move(actionCancel), std::move(action1), std::move(action2), {});
}

// The third button and its action are left out together, as in the other forwarding methods, so
// titles and selectors stay paired.
void UXDeferredAlert::showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2Object(
    Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
    NXSelector actionCancel, NXSelector action1, NXSelector action2, std::any object) {
    showWithTitleMessageTargetButtonCancelButton1Button2Button3ActionCancelAction1Action2Action3Object(
        std::move(title), std::move(message), std::move(target), std::move(buttonCancel), std::move(button1),
        std::move(button2), std::nullopt, std::move(actionCancel), std::move(action1), std::move(action2), nullptr,
        std::move(object));
}

void UXDeferredAlert::
    showWithTitleMessageTargetButtonCancelButton1Button2Button3ActionCancelAction1Action2Action3Object(
        Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
        Title button3, NXSelector actionCancel, NXSelector action1, NXSelector action2, NXSelector action3,
        std::any object) {
    showWithTitleMessageTargetButtonCancelButton1Button2Button3Button4ActionCancelAction1Action2Action3Action4Object(
        std::move(title), std::move(message), std::move(target), std::move(buttonCancel), std::move(button1),
        std::move(button2), std::move(button3), std::nullopt, std::move(actionCancel), std::move(action1),
        std::move(action2), std::move(action3), nullptr, std::move(object));
}

void UXDeferredAlert::
    showWithTitleMessageTargetButtonCancelButton1Button2Button3Button4ActionCancelAction1Action2Action3Action4Object(
        Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
        Title button3, Title button4, NXSelector actionCancel, NXSelector action1, NXSelector action2,
        NXSelector action3, NXSelector action4, std::any object) {
    // Checked before anything is built, so a selector of the wrong class throws without an alert
    // appearing. Absent selectors pass.
    for (auto const* s : {&actionCancel, &action1, &action2, &action3, &action4})
        target.check(*s);
    auto alert = std::make_shared<UXDeferredAlert>(Key{});
    // This reference to itself keeps the alert alive after the method returns; the callbacks break
    // the cycle by moving it out.
    alert->self_ = alert;
    alert->object_ = std::move(object);
    std::vector<std::string> further;
    for (auto* t : {&button1, &button2, &button3, &button4}) {
        // Stops at the first missing title, so button positions keep matching actions_. With
        // button1 and button3 but no button2, only button1 is shown.
        if (!*t)
            break;
        further.push_back(std::move(**t));
    }
    // A missing cancel title is replaced by the default, so the alert has a cancel button in any
    // case.
    alert->alert_ = std::make_shared<platform::ui::AlertView>(
        std::move(title), std::move(message), alert,
        buttonCancel ? std::move(buttonCancel) : Title(kDefaultCancelTitle), std::move(further));
    alert->actionTarget_ = std::move(target);
    alert->actionCancel_ = std::move(actionCancel);
    alert->actions_ = {std::move(action1), std::move(action2), std::move(action3), std::move(action4)};
    // Comes last, so that the target and actions are in place before an answer can arrive.
    alert->alert_->show();
}

void UXDeferredAlert::alertViewClickedButtonAtIndex(platform::ui::QuestionView&, int index) {
    // The object, the platform alert and this alert go once the call is made.
    auto self = std::move(self_);
    // Held in a local so that the platform alert, which is making this call, is not destroyed in
    // the middle of it.
    auto platformAlert = std::move(alert_);
    std::any object = std::move(object_);
    // A moved-from std::any is in an unspecified state; the reset makes it surely empty.
    object_.reset();
    // Button 0 is cancel, and so is an index outside 1..4; index 2 picks actions_[1], the second
    // action. The reference points into this alert, which the local self keeps alive through the
    // call.
    NXSelector const& chosen = index >= 1 && index <= 4 ? actions_[std::size_t(index - 1)] : actionCancel_;
    // The address is passed even when no object was given, so the selector's call then receives an
    // empty std::any and not a null pointer.
    actionTarget_.send(chosen, &object);
}

// No selector is sent, not even the cancel action. The local self delays destruction until the
// members have been reset.
void UXDeferredAlert::questionViewDismissedUnanswered(platform::ui::QuestionView&) {
    auto self = std::move(self_);
    alert_.reset();
    object_.reset();
}
