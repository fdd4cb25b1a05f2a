/*
 * Prepares three pictures of the bank's text up front and switches between them as the selected
 * and highlighted flags change.
 */
#include "screens/utils/DJBankSelectButton.h"

#include "widgets/styled/DJStyle.h"

namespace ControlState = platform::ui::ControlState;

void DJBankSelectButton::setBankText(std::string const& text) {
    bankText_ = text;
    // The pictures are made for the size at this moment, so set the bounds first and call this
    // again after a resize.
    auto const size = bounds().size;
    imageUnsel_ = DJStyle::imagesWithTextForNumbersSizedButtonStateTextState(text, size, false, false);
    imageSelectedUnhilighted_ = DJStyle::imagesWithTextForNumbersSizedButtonStateTextState(text, size, false, true);
    imageSelectedHilighted_ = DJStyle::imagesWithTextForNumbersSizedButtonStateTextState(text, size, true, true);
    updateFace();
}

void DJBankSelectButton::updateFace() {
    // Selection is tested first: a highlighted bank that is not selected still shows the
    // unselected picture, and its highlight appears once it is selected.
    auto const& face = !bankSelected_     ? imageUnsel_
                       : bankHighlighted_ ? imageSelectedHilighted_
                                          : imageSelectedUnhilighted_;
    setImage(face, ControlState::Normal);
}

void DJBankSelectButton::setBankSelected(bool on) {
    if (bankSelected_ == on)
        return;
    bankSelected_ = on;
    updateFace();
}

void DJBankSelectButton::setBankHighlighted(bool on) {
    // The flag is kept even while unselected, so the order of the two setters does not matter.
    if (bankHighlighted_ == on)
        return;
    bankHighlighted_ = on;
    updateFace();
}
