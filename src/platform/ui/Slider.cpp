/*
 * Turns a finger's horizontal position into a value between two limits, and that value back into a
 * thumb position for drawing. Touches pass through track() into setValue(), which clamps and is
 * the one place that writes the value after construction. The moved_ flag is cleared when a touch
 * begins and read when it ends, so a non-continuous slider reports once, and only if the value
 * changed.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/LayoutValues.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void Slider::setValue(float v, bool) {
    // The limits are ordered first because std::clamp is undefined when low exceeds high, as when
    // a minimum of 5 is set while the maximum is still 1.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_)
        return;
    value_ = v;
    setNeedsDisplay();
}

void Slider::setMinimumValue(float v) {
    min_ = v;
    setValue(value_);
}

void Slider::setMaximumValue(float v) {
    max_ = v;
    setValue(value_);
}

Rect Slider::thumbRect() const {
    Rect b = bounds();
    float span = max_ - min_;
    // At a width of 123 the travel is 100, so 3 in a range of 2 to 4 puts the left edge at 50. An
    // empty range would divide by zero, so it rests at the left.
    float f = span != 0 ? (value_ - min_) / span : 0;
    float x = f * std::max(0.f, b.width() - kThumbSize);
    return {x, (b.height() - kThumbSize) / 2, kThumbSize, kThumbSize};
}

void Slider::track(Touch const& t) {
    float travel = bounds().width() - kThumbSize;
    if (travel <= 0)
        return;
    // Half a thumb comes off so that the thumb's centre lands under the finger.
    float f = std::clamp((t.locationInView(this).x - kThumbSize / 2) / travel, 0.f, 1.f);
    float before = value_;
    setValue(min_ + f * (max_ - min_));
    // Compared after clamping, so dragging on past either end sends nothing more.
    if (value_ != before) {
        moved_ = true;
        if (continuous_)
            sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void Slider::touchesBegan(Touches const& touches, Event const& event) {
    if (!isEnabled() || touches.empty())
        return;
    moved_ = false;
    Control::touchesBegan(touches, event);
    track(*touches.front());
}

void Slider::touchesMoved(Touches const& touches, Event const& event) {
    if (!isTracking() || touches.empty())
        return;
    Control::touchesMoved(touches, event);
    track(*touches.front());
}

void Slider::touchesEnded(Touches const& touches, Event const& event) {
    if (!isTracking())
        return;
    // Sent ahead of the base class's own handling of the touch's end.
    if (moved_ && !continuous_)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    Control::touchesEnded(touches, event);
}

void Slider::drawRect(cairo_t* cr, Rect) {
    Rect b = bounds();
    Rect thumb = thumbRect();
    double cy = b.height() / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, kThumbSize / 2, cy);
    cairo_line_to(cr, b.width() - kThumbSize / 2, cy);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.45, 0.9);
    cairo_move_to(cr, kThumbSize / 2, cy);
    cairo_line_to(cr, thumb.midX(), cy);
    cairo_stroke(cr);
    cairo_arc(cr, thumb.midX(), thumb.midY(), kThumbSize / 2 - 1, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, isHighlighted() ? 0.85 : 0.97, isHighlighted() ? 0.85 : 0.97,
                         isHighlighted() ? 0.85 : 0.97);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_stroke(cr);
}

bool Slider::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    if (name == "value")
        setValue(parseFloat(value));
    else if (name == "minimumValue")
        setMinimumValue(parseFloat(value));
    else if (name == "maximumValue")
        setMaximumValue(parseFloat(value));
    else if (name == "continuous")
        setContinuous(parseBool(value));
    else
        return Control::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
