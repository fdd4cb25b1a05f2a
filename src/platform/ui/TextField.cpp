/*
 * Routes the text input's editing hooks to an optional delegate and adds the placeholder
 * attribute.
 */
#include "platform/ui/TextField.h"

namespace platform::ui {

bool TextField::canBecomeFirstResponder() {
    // The base check comes first, so the delegate is not asked about a disabled field.
    if (!TextInputView::canBecomeFirstResponder())
        return false;
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::didBeginEditing() {
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
}

void TextField::didEndEditing() {
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
}

bool TextField::returnPressed() {
    if (auto d = delegate())
        d->textFieldShouldReturn(*this);
    // True tells keyDown that Return was handled, whatever the delegate answered.
    return true;
}

bool TextField::setLayoutAttribute(std::string_view name, std::string_view value) {
    if (name == "placeholder")
        setPlaceholder(std::string(value));
    else
        return TextInputView::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
