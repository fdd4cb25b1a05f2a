#pragma once
// One-call alerts: a cancel button and up to four further buttons; the
// pressed one's selector goes to the target with the object. The alert holds
// itself and its object until the answer, so callers keep nothing; the
// target is not held. The list of further buttons ends at the first absent
// title. Each variant calls the next larger one, down to the four-button one.
// Main thread only.

#include "platform/ui/AlertView.h"
#include "widgets/alerts/UXActionTarget.h"

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>

class UXDeferredAlert : public platform::ui::QuestionViewDelegate,
                        public std::enable_shared_from_this<UXDeferredAlert> {
    struct Key {};

public:
    using Title = std::optional<std::string>;
    static constexpr char const* kDefaultCancelTitle = "Done";

    explicit UXDeferredAlert(Key) {}

    static void showWithMessage(std::string message);
    static void showWithTitleMessage(Title title, std::string message);
    static void showWithTitleMessageTargetButtonCancelActionCancel(Title title, std::string message,
                                                                   UXActionTarget target, Title buttonCancel,
                                                                   NXSelector actionCancel);
    static void showWithTitleMessageTargetButtonCancelButton1ActionCancelAction1(Title title, std::string message,
                                                                                 UXActionTarget target,
                                                                                 Title buttonCancel, Title button1,
                                                                                 NXSelector actionCancel,
                                                                                 NXSelector action1);
    static void showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2(
        Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
        NXSelector actionCancel, NXSelector action1, NXSelector action2);
    static void showWithTitleMessageTargetButtonCancelButton1Button2ActionCancelAction1Action2Object(
        Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
        NXSelector actionCancel, NXSelector action1, NXSelector action2, std::any object);
    static void showWithTitleMessageTargetButtonCancelButton1Button2Button3ActionCancelAction1Action2Action3Object(
        Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
        Title button3, NXSelector actionCancel, NXSelector action1, NXSelector action2, NXSelector action3,
        std::any object);
    // Does the work. A present selector of another class than the target's
    // is refused with std::logic_error before anything shows.
    static void
    showWithTitleMessageTargetButtonCancelButton1Button2Button3Button4ActionCancelAction1Action2Action3Action4Object(
        Title title, std::string message, UXActionTarget target, Title buttonCancel, Title button1, Title button2,
        Title button3, Title button4, NXSelector actionCancel, NXSelector action1, NXSelector action2,
        NXSelector action3, NXSelector action4, std::any object);

    // The platform's answer: 0 cancel, 1 to 4 the further buttons; any other
    // index chooses the cancel selector.
    void alertViewClickedButtonAtIndex(platform::ui::QuestionView& alert, int index);
    void questionViewClickedButtonAtIndex(platform::ui::QuestionView& alert, int index) override {
        alertViewClickedButtonAtIndex(alert, index);
    }
    // Gone unanswered: lets go of itself and the object, sending nothing.
    void questionViewDismissedUnanswered(platform::ui::QuestionView&) override;

private:
    std::shared_ptr<platform::ui::AlertView> alert_;
    UXActionTarget actionTarget_;
    NXSelector actionCancel_;
    std::array<NXSelector, 4> actions_;
    std::any object_;
    std::shared_ptr<UXDeferredAlert> self_;  // until the answer
};
