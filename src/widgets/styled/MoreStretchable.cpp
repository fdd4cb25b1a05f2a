/*
 * Resizes an image by nine pieces: the corners keep their size, the edges stretch one way and the
 * middle stretches both ways. marginsFor does the arithmetic, piecesForSize pairs source with
 * destination rectangles, and drawStretched paints them in that order. Sizes and the inner
 * rectangle are in pixels of the image, not in points.
 */
#include "widgets/styled/MoreStretchable.h"

#include <algorithm>

namespace MoreStretchable {

namespace {

struct Margins {
    float left, top, right, bottom, middleWidth, middleHeight;
};

// A 77 by 37 image with inner (15, 9, 47, 19) has a right margin of 77 - 62 = 15 and a bottom one
// of 37 - 28 = 9; stretched to 100 by 50, its middle is 70 by 32. An output smaller than the
// margins gives a middle of 0, never a negative one.
Margins marginsFor(Size image, Rect inner, Size out) {
    float const l = inner.x(), t = inner.y();
    float const r = std::max(0.0f, image.width - (l + inner.width()));
    float const b = std::max(0.0f, image.height - (t + inner.height()));
    return {l, t, r, b, std::max(0.0f, out.width - l - r), std::max(0.0f, out.height - t - b)};
}

}  // namespace

Rect stretchedMiddle(Size image, Rect inner, Size out) {
    auto m = marginsFor(image, inner, out);
    return {m.left, m.top, m.middleWidth, m.middleHeight};
}

// The order matters. The middle comes first and reaches half a pixel too far right and down, so
// that no gap opens beside it; the edges and then the corners are painted over that overlap.
std::array<Piece, 9> piecesForSize(Size image, Rect inner, Size out) {
    auto const m = marginsFor(image, inner, out);
    float const L = m.left, T = m.top, R = m.right, B = m.bottom, w = inner.width(), h = inner.height();
    float const IW = image.width, IH = image.height, W = out.width, H = out.height;
    float const Mw = m.middleWidth, Mh = m.middleHeight;
    return {{
        {{L, T, w, h}, {L, T, Mw + 0.5f, Mh + 0.5f}},
        {{L, 0, w, T}, {L, 0, Mw + 0.5f, T}},
        {{IW - R, T, R, h}, {W - R, T, R, Mh + 0.5f}},
        {{0, T, L, h}, {0, T, L, Mh + 0.5f}},
        {{L, T + h, w, B}, {L, H - B, Mw, B}},
        {{0, 0, L, T}, {0, 0, L, T}},
        {{IW - R, 0, R, T}, {W - R, 0, R, T}},
        {{0, T + h, L, B}, {0, H - B, L, B}},
        {{IW - R, IH - B, R, B}, {W - R, H - B, R, B}},
    }};
}

void drawStretched(cairo_t* cr, Image const& image, Rect inner, Size out) {
    Size const pixels{float(image.pixelWidth()), float(image.pixelHeight())};
    for (auto const& p : piecesForSize(pixels, inner, out)) {
        Rect const s = p.source, d = p.destination;
        // Skips empty pieces, such as those of a zero margin, which would otherwise divide by zero
        // in the scale below.
        if (s.width() <= 0 || s.height() <= 0 || d.width() <= 0 || d.height() <= 0)
            continue;
        // A piece of its own, padded at its edges, so stretching never
        // samples the pixels beside it.
        cairo_surface_t* piece =
            cairo_surface_create_for_rectangle(image.surface(), s.x(), s.y(), s.width(), s.height());
        // Confines the clip and scale to this piece; without the restore they would pile up on the
        // next.
        cairo_save(cr);
        cairo_rectangle(cr, d.x(), d.y(), d.width(), d.height());
        cairo_clip(cr);
        cairo_translate(cr, d.x(), d.y());
        cairo_scale(cr, d.width() / s.width(), d.height() / s.height());
        cairo_set_source_surface(cr, piece, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(piece);
    }
}

std::shared_ptr<Image> imageSizedStretchingInnerRect(std::shared_ptr<Image> const& image, Size size, Rect inner) {
    if (!image)
        return nullptr;
    auto out = Image::blank(size, 1);
    if (!out)
        return nullptr;
    cairo_t* cr = cairo_create(out->surface());
    drawStretched(cr, *image, inner, {float(out->pixelWidth()), float(out->pixelHeight())});
    cairo_destroy(cr);
    // Completes any pending drawing before others read the surface's pixels.
    cairo_surface_flush(out->surface());
    return out;
}

}  // namespace MoreStretchable
