/*
 * Puts the cancel title behind the other buttons, so a button's index is also its place from the
 * top and the display order needs no rearranging.
 */
#include "platform/ui/ActionSheet.h"

#include <numeric>

namespace platform::ui {

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<QuestionViewDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : QuestionView(std::move(title), {}, std::move(delegate)) {
    std::optional<int> cancel;
    if (cancelButtonTitle) {
        // Taken before the push: with two other buttons cancel gets index 2.
        cancel = int(otherButtonTitles.size());
        otherButtonTitles.push_back(std::move(*cancelButtonTitle));
    }
    setButtons(std::move(otherButtonTitles), cancel);
}

std::vector<int> ActionSheet::displayOrder() const {
    std::vector<int> order(buttonTitles().size());
    std::iota(order.begin(), order.end(), 0);
    return order;
}

}  // namespace platform::ui
