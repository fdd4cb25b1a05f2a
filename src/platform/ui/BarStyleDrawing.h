#pragma once
// The faces the bar, its items and segmented controls share: a rounded
// rectangle filled with a colour, lighter at the top.

#include "platform/ui/Types.h"

#include <cairo.h>

namespace platform::ui::bar_drawing {

// Default tint of bars and their items.
constexpr Color kDefaultTint{0.43f, 0.52f, 0.64f, 1};
constexpr Color kBlackTint{0.12f, 0.12f, 0.12f, 1};

Color darker(Color c, float by);
void roundedRect(cairo_t* cr, Rect r, double radius);
// Fills r (a path already set, or the rect when path is false) with a top-lit gradient of c.
void fillGradient(cairo_t* cr, Rect r, Color c);

}  // namespace platform::ui::bar_drawing
