#pragma once
// Nine-slice stretch: the inner rectangle of an image stretches to the new
// size, the margins around it keep their pixels.

#include "platform/ui/Image.h"

#include <array>
#include <memory>

namespace MoreStretchable {

using platform::ui::Image;
using platform::ui::Rect;
using platform::ui::Size;

struct Piece {
    Rect source;       // pixels of the image, origin top-left
    Rect destination;  // pixels of the output
};

// The nine pieces in drawing order: centre, top, right, left, bottom edges,
// then the four corners. The half-pixel overhangs of the first four are
// covered by the pieces after them. A size smaller than the margins gives a
// stretched middle of 0, never a negative one.
std::array<Piece, 9> piecesForSize(Size imagePixels, Rect inner, Size output);
// The stretched middle (L, T, Mw, Mh) of the output.
Rect stretchedMiddle(Size imagePixels, Rect inner, Size output);
// Draws the pieces into cr, whose units are output pixels.
void drawStretched(cairo_t* cr, Image const& image, Rect inner, Size output);
// imageSized:stretchingInnerRect: a new scale-1 image of size pixels; null
// for a missing image or an empty or too large size.
std::shared_ptr<Image> imageSizedStretchingInnerRect(std::shared_ptr<Image> const& image, Size size, Rect inner);

}  // namespace MoreStretchable
