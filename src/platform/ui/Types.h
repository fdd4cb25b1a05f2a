#pragma once
// Names the view layer shares with its users.

#include "platform/geometry/Geometry.h"

#include <cstdint>

namespace platform::ui {

using geometry::AffineTransform;
using geometry::EdgeInsets;
using geometry::Point;
using geometry::Rect;
using geometry::Size;

// Straight (not premultiplied) colour, components 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(Color, Color) = default;
};

enum class TextAlignment { Left, Center, Right };

// Serial numbers for views, images and animations: never reused in a run.
std::uint64_t nextSerial();

}  // namespace platform::ui
