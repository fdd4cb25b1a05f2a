/*
 * Paints the shared bar faces with cairo: a caller builds a rounded path, fills it with a
 * gradient, and builds the path again if it also wants an outline.
 */
#include "platform/ui/BarStyleDrawing.h"

#include <algorithm>
#include <cmath>

namespace platform::ui::bar_drawing {

// Scales the colour and keeps alpha: 0.5 darkened by 0.3 gives 0.35.
Color darker(Color c, float by) {
    auto f = [by](float v) { return std::clamp(v * (1 - by), 0.f, 1.f); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

void roundedRect(cairo_t* cr, Rect r, double radius) {
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Capped at half the shorter side, so that the corner arcs never overlap.
    radius = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Fills the current path and clears it; r only sets where the gradient starts and ends. The top
// goes a quarter of the way to white, 0.4 becoming 0.55.
void fillGradient(cairo_t* cr, Rect r, Color c) {
    auto lighter = [](float v) { return std::min(1.f, v + (1 - v) * 0.25f); };
    cairo_pattern_t* p = cairo_pattern_create_linear(0, r.y(), 0, r.maxY());
    cairo_pattern_add_color_stop_rgba(p, 0, lighter(c.r), lighter(c.g), lighter(c.b), c.a);
    cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, c.a);
    Color d = darker(c, 0.12f);
    cairo_pattern_add_color_stop_rgba(p, 1, d.r, d.g, d.b, d.a);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

}  // namespace platform::ui::bar_drawing
