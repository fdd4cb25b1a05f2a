#pragma once
// A modal sheet at the foot of the window: further buttons from index 0,
// the cancel button after them.

#include "platform/ui/AlertView.h"

namespace platform::ui {

class ActionSheet : public QuestionView {
public:
    ActionSheet(std::optional<std::string> title, std::weak_ptr<QuestionViewDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);

protected:
    std::vector<int> displayOrder() const override;
    bool atFoot() const override { return true; }
};

}  // namespace platform::ui
