/*
 * Decides whether a tap sets the preset, restores the value before it or does nothing; apply
 * carries the step out.
 */
#include "widgets/buttons/UXDoubleTap.h"

using platform::ui::Point;
using platform::ui::Rect;

void UXDoubleTap::setValue(float v) {
    on_ = true;
    to_ = v;
    before_ = v;
}

UXDoubleTap::Step UXDoubleTap::check(Point p, int tapCount, float value) {
    if (!on_)
        return Step::None;
    // Left and top edges inside, right and bottom outside.
    Rect square{wherePrevious_.x - 64, wherePrevious_.y - 64, 129, 129};
    if (tapCount != 2 || !square.contains(p)) {
        wherePrevious_ = p;
        return Step::None;
    }
    // With preset 0.5 and value 0.8, a double tap saves 0.8; the next one, at 0.5, restores it.
    if (value == to_ && !dontTriggerLatest_)
        return Step::Restore;
    before_ = value;
    return Step::Preset;
}
