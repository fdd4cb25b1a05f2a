#pragma once
// A bank-slot button: three faces rendered from its text at its size
// (unselected; selected; selected and highlighted, the bank having the
// focus). Sends ValueChanged at touch-down, as every row button.

#include "platform/ui/Image.h"
#include "widgets/buttons/UXSwitches.h"

#include <memory>
#include <string>

class DJBankSelectButton : public UXRowButton {
public:
    using Image = platform::ui::Image;
    using UXRowButton::UXRowButton;

    // The layout's faces are not taken: setBankText renders them.
    void awakeFromNib() override {}

    void setBankText(std::string const& text);
    std::string const& bankText() const { return bankText_; }
    void setBankSelected(bool on);
    bool bankSelected() const { return bankSelected_; }
    void setBankHighlighted(bool on);
    bool bankHighlighted() const { return bankHighlighted_; }
    void updateFace();

    std::shared_ptr<Image> const& imageUnsel() const { return imageUnsel_; }
    std::shared_ptr<Image> const& imageSelectedUnhilighted() const { return imageSelectedUnhilighted_; }
    std::shared_ptr<Image> const& imageSelectedHilighted() const { return imageSelectedHilighted_; }

private:
    bool bankSelected_ = false, bankHighlighted_ = false;
    std::string bankText_;
    std::shared_ptr<Image> imageUnsel_, imageSelectedUnhilighted_, imageSelectedHilighted_;
};
