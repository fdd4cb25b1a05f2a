/*
 * Passes the base class's editing hooks on to the delegate, locked for each call and skipped once
 * it is gone.
 */
#include "platform/ui/TextView.h"

namespace platform::ui {

void TextView::didBeginEditing() {
    if (auto d = delegate())
        d->textViewDidBeginEditing(*this);
}

void TextView::didEndEditing() {
    if (auto d = delegate())
        d->textViewDidEndEditing(*this);
}

void TextView::didChange() {
    if (auto d = delegate())
        d->textViewDidChange(*this);
}

}  // namespace platform::ui
