#pragma once
// One-call action sheet with two further buttons; its selectors go to the
// target without argument. Without a cancel title it shows an alert titled
// "Message" instead. Holds itself until the answer; the target is not held.

#include "platform/ui/ActionSheet.h"
#include "widgets/alerts/UXActionTarget.h"

#include <memory>
#include <optional>
#include <string>

class UXDeferredSheet : public platform::ui::QuestionViewDelegate,
                        public std::enable_shared_from_this<UXDeferredSheet> {
    struct Key {};

public:
    using Title = std::optional<std::string>;

    explicit UXDeferredSheet(Key) {}

    static void showWithTitleTargetViewButtonCancelButton1Button2ActionCancelAction1Action2(
        Title title, UXActionTarget target, platform::ui::View const& view, Title buttonCancel, Title button1,
        Title button2, NXSelector actionCancel, NXSelector action1, NXSelector action2);

    // The platform's answer: further buttons from 0, cancel after them.
    void actionSheetClickedButtonAtIndex(platform::ui::QuestionView& sheet, int index);
    void questionViewClickedButtonAtIndex(platform::ui::QuestionView& sheet, int index) override {
        actionSheetClickedButtonAtIndex(sheet, index);
    }
    // Gone unanswered: lets go of itself, sending nothing.
    void questionViewDismissedUnanswered(platform::ui::QuestionView&) override;
    // Sends the selector without argument when it is present.
    void safePerform(NXSelector const& selector) const { actionTarget_.send(selector, nullptr); }

private:
    std::shared_ptr<platform::ui::ActionSheet> sheet_;
    UXActionTarget actionTarget_;
    NXSelector actionCancel_, action1_, action2_;
    std::shared_ptr<UXDeferredSheet> self_;  // until the answer
};
