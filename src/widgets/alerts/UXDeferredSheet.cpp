/*
 * Builds an action sheet that holds itself through self_ while it waits and sends one selector
 * when it is answered. The target and the selectors are stored before showInView, so an answer
 * finds them in place. Both ways out, an answer and a dismissal, give up self_ and sheet_, which
 * ends the cycle.
 */
#include "widgets/alerts/UXDeferredSheet.h"

#include "widgets/alerts/UXDeferredAlert.h"

#include <vector>

void UXDeferredSheet::showWithTitleTargetViewButtonCancelButton1Button2ActionCancelAction1Action2(
    Title title, UXActionTarget target, platform::ui::View const& view, Title buttonCancel, Title button1,
    Title button2, NXSelector actionCancel, NXSelector action1, NXSelector action2) {
    // The sheet's title becomes the alert's message here, and both further buttons are dropped
    // with their selectors.
    if (!buttonCancel) {
        UXDeferredAlert::showWithTitleMessageTargetButtonCancelActionCancel(
            "Message", title.value_or(""), std::move(target), UXDeferredAlert::kDefaultCancelTitle,
            std::move(actionCancel));
        return;
    }
    // Checked before anything is built, so a check that throws leaves no sheet holding itself.
    for (auto const* s : {&actionCancel, &action1, &action2})
        target.check(*s);
    auto sheet = std::make_shared<UXDeferredSheet>(Key{});
    sheet->self_ = sheet;
    std::vector<std::string> further;
    // A gap ends the list: with button1 absent and button2 "B", further stays empty.
    for (auto* t : {&button1, &button2}) {
        if (!*t)
            break;
        further.push_back(std::move(**t));
    }
    sheet->sheet_ = std::make_shared<platform::ui::ActionSheet>(std::move(title), sheet, std::move(buttonCancel),
                                                                std::move(further));
    sheet->actionTarget_ = std::move(target);
    sheet->actionCancel_ = std::move(actionCancel);
    sheet->action1_ = std::move(action1);
    sheet->action2_ = std::move(action2);
    sheet->sheet_->showInView(view);
}

void UXDeferredSheet::actionSheetClickedButtonAtIndex(platform::ui::QuestionView&, int index) {
    // Both locals last until the return: without them the object or the platform sheet could be
    // destroyed while the selector is being sent.
    auto self = std::move(self_);
    auto platformSheet = std::move(sheet_);
    if (action2_) {
        safePerform(index == 0 ? action1_ : index == 1 ? action2_ : actionCancel_);
    } else {
        safePerform(index == 0 && action1_ ? action1_ : actionCancel_);
    }
}

void UXDeferredSheet::questionViewDismissedUnanswered(platform::ui::QuestionView&) {
    auto self = std::move(self_);
    sheet_.reset();
}
