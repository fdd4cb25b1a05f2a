/*
 * Shows a model request as a deferred alert and reports the pressed button back as a number: 0 for
 * cancel, 1 to 4 for the others.
 */
#include "screens/shell/UXAlertService.h"

#include "widgets/alerts/UXDeferredAlert.h"

namespace {

class Answer {
public:
    // Keeps its own copy, so the caller's request may go away once show returns.
    explicit Answer(AlertRequest request) : request_(std::move(request)) {}
    void pressedCancel() { request_.perform(0); }
    void pressed1() { request_.perform(1); }
    void pressed2() { request_.perform(2); }
    void pressed3() { request_.perform(3); }
    void pressed4() { request_.perform(4); }

private:
    AlertRequest request_;
};

}  // namespace

void UXAlertService::show(AlertRequest const& request) {
    auto answer = std::make_shared<Answer>(request);
    // Titles count from 0 but answers from 1: pressing the button titled b[2] runs pressed3, which
    // performs 3.
    auto const& b = request.buttons;
    UXDeferredAlert::
        showWithTitleMessageTargetButtonCancelButton1Button2Button3Button4ActionCancelAction1Action2Action3Action4Object(
            request.title, request.message, answer, request.buttonCancel, b[0], b[1], b[2], b[3],
            &Answer::pressedCancel, &Answer::pressed1, &Answer::pressed2, &Answer::pressed3, &Answer::pressed4, answer);
}
