/*
 * Holds an alert's texts and actions, and maps the pressed button back to the selector to call on
 * the target. The show helpers only fill in a request and pass it to show.
 */
#include "model/services/AlertService.h"

std::vector<std::string> AlertRequest::shownButtons() const {
    // Cancel is at index 0, so the title from buttons[i] lands at i + 1, the numbering perform
    // expects.
    std::vector<std::string> shown{buttonCancel.value_or("Done")};
    for (const auto& title : buttons) {
        // The first unset title ends the list, so titles after a gap are not shown and the indexes
        // stay in step with the actions.
        if (!title)
            break;
        shown.push_back(*title);
    }
    return shown;
}

void AlertRequest::perform(int index) const {
    // Button 1 takes actions[0] and button 4 takes actions[3]; 0 and anything out of range, such
    // as -1 or 5, fall back to the cancel action.
    const NXSelector& chosen = index >= 1 && index <= 4 ? actions[static_cast<std::size_t>(index - 1)] : actionCancel;
    if (!chosen || !target)
        return;
    // The target is an untyped pointer, so its recorded class is compared with the selector before
    // the call.
    nx_detail::checkClasses(targetClass, chosen);
    chosen.call(target.get(), &object);
}

void AlertService::showWithMessage(std::string message) {
    AlertRequest request;
    request.message = std::move(message);
    show(request);
}

void AlertService::showWithTitleMessageTargetButtonCancelButton1(std::optional<std::string> title, std::string message,
                                                                 std::shared_ptr<void> target,
                                                                 std::type_index targetClass,
                                                                 std::optional<std::string> buttonCancel,
                                                                 std::optional<std::string> button1,
                                                                 NXSelector actionCancel, NXSelector action1) {
    AlertRequest request{.title = std::move(title),
                         .message = std::move(message),
                         .target = std::move(target),
                         .targetClass = targetClass,
                         .buttonCancel = std::move(buttonCancel),
                         .buttons = {std::move(button1), std::nullopt, std::nullopt, std::nullopt},
                         .actionCancel = std::move(actionCancel),
                         .actions = {std::move(action1), {}, {}, {}},
                         .object = {}};
    show(request);
}
