/*
 * Keeps one boolean and draws it as a pill with a knob at one end and a word in the space left
 * over. A tap flips it through setOn() and then sends the action separately, so a change made from
 * code or a layout attribute stays silent.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/LayoutValues.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace platform::ui {

Switch::Switch(Rect frame) : Control(Rect{frame.origin, kSize}) {}

void Switch::setOn(bool on, bool) {
    if (on == on_)
        return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::touchesEnded(Touches const& touches, Event const& event) {
    // Tested before the base class ends the touch, so nothing that call changes can affect the
    // result.
    bool inside = !touches.empty() && touchIsInside(*touches.front());
    Control::touchesEnded(touches, event);
    if (!inside || !isEnabled())
        return;
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::drawRect(cairo_t* cr, Rect) {
    Rect b = bounds();
    double r = b.height() / 2;
    cairo_new_sub_path(cr);
    // Cairo joins the two half circles with straight lines; the inset of 0.5 keeps the outline, 1
    // wide, inside the bounds.
    cairo_arc(cr, r, r, r - 0.5, M_PI / 2, 3 * M_PI / 2);
    cairo_arc(cr, b.width() - r, r, r - 0.5, -M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
    if (on_)
        cairo_set_source_rgb(cr, 0.0, 0.5, 0.95);
    else
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double knob = on_ ? b.width() - r : r;
    cairo_arc(cr, knob, r, r - 2, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // At 79 x 27 the word gets 0 to 52 when on and 27 to 79 when off, clear of the knob.
    Rect label = on_ ? Rect{0, 0, float(b.width() - 2 * r), b.height()}
                     : Rect{float(2 * r), 0, float(b.width() - 2 * r), b.height()};
    text::draw(cr, on_ ? "ON" : "OFF", Font::boldSystemFontOfSize(13), label, TextAlignment::Center,
               on_ ? Color{1, 1, 1, 1} : Color{0.45f, 0.45f, 0.45f, 1});
    if (!isEnabled()) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_paint(cr);
    }
}

bool Switch::setLayoutAttribute(std::string_view name, std::string_view value) {
    if (name == "on")
        setOn(layout_values::parseBool(value));
    else
        return Control::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
