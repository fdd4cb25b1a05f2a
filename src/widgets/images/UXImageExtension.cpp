/*
 * Makes new images by redrawing an existing one through cairo, or by working on its pixels
 * directly for masks. The resized, plain and mirrored copies all go through one
 * scale-and-translate function and differ only in the numbers they pass. The sources are left
 * unchanged, and each result is a separate scale-1 image that the caller shares ownership of.
 */
#include "widgets/images/UXImageExtension.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace UXImageExtension {

namespace {

// Weights are in thousandths, with 500 added to round. Half-transparent red 0x80800000 has a = 128
// and red 128, which becomes (128 * 255 + 64) / 128 = 255 straight, so the result is (299 * 255 +
// 500) / 1000 = 76.
std::uint8_t luminance(std::uint32_t argb) {
    // Straight colour from the premultiplied pixel; alpha itself does not count.
    unsigned a = argb >> 24;
    // Avoids dividing by zero; a fully transparent mask pixel counts as black and so keeps the
    // image.
    if (a == 0)
        return 0;
    auto straight = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
    unsigned r = straight((argb >> 16) & 0xff), g = straight((argb >> 8) & 0xff), b = straight(argb & 0xff);
    return std::uint8_t((299 * r + 587 * g + 114 * b + 500) / 1000);
}

}  // namespace

std::shared_ptr<Image> imageSizedCopyImageScaleXScaleYTranslateXTranslateY(Size size,
                                                                           std::shared_ptr<Image> const& image,
                                                                           float sx, float sy, float tx, float ty) {
    if (!image)
        return nullptr;
    auto out = Image::blank(size, 1);
    if (!out)
        return nullptr;
    cairo_t* cr = cairo_create(out->surface());
    // cairo applies the later transform to the points first, so the translation is in unscaled
    // image units and is then multiplied by the scale. Swapping the two calls would change where
    // the image lands.
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, tx, -ty);
    image->drawInRect(cr, {0, 0, image->size().width, image->size().height});
    cairo_destroy(cr);
    cairo_surface_flush(out->surface());
    return out;
}

std::shared_ptr<Image> imageCopyResized(std::shared_ptr<Image> const& image, Size size) {
    if (!image)
        return nullptr;
    Size old = image->size();
    // The factors are new size over old: 200 points wide to 50 gives 0.25.
    return imageSizedCopyImageScaleXScaleYTranslateXTranslateY(size, image, size.width / old.width,
                                                               size.height / old.height, 0, 0);
}

std::shared_ptr<Image> imageCopy(std::shared_ptr<Image> const& image) {
    if (!image)
        return nullptr;
    // The size is in points and the result has scale 1, so a scale-2 image of 100 pixels across
    // comes out 50 pixels across.
    return imageSizedCopyImageScaleXScaleYTranslateXTranslateY(image->size(), image, 1, 1, 0, 0);
}

std::shared_ptr<Image> imageBottomUpCopy(std::shared_ptr<Image> const& image) {
    if (!image)
        return nullptr;
    // With sy = -1 and ty = the height, row v lands at height - v: for a height of 100, the top
    // edge 0 goes to 100 and the bottom edge to 0.
    return imageSizedCopyImageScaleXScaleYTranslateXTranslateY(image->size(), image, 1, -1, 0, image->size().height);
}

std::shared_ptr<Image> applyMask(std::shared_ptr<Image> const& image, std::shared_ptr<Image> const& mask) {
    if (!image || !mask)
        return nullptr;
    int w = image->pixelWidth(), h = image->pixelHeight();
    // The mask at the image's pixel size, nearest pixel.
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(scaled);
    cairo_scale(cr, double(w) / mask->pixelWidth(), double(h) / mask->pixelHeight());
    cairo_set_source_surface(cr, mask->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // SOURCE copies the mask's pixels, alpha included, instead of blending them over the empty
    // surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(scaled);

    // Sized by pixels at scale 1, so masking keeps every pixel of a scale-2 image but doubles its
    // size in points.
    auto out = Image::blank({float(w), float(h)}, 1);
    if (!out) {
        cairo_surface_destroy(scaled);
        return nullptr;
    }
    cairo_surface_t* src = image->surface();
    cairo_surface_t* dst = out->surface();
    // cairo must finish pending drawing before the bytes are read directly.
    cairo_surface_flush(src);
    auto const* s = cairo_image_surface_get_data(src);
    auto const* m = cairo_image_surface_get_data(scaled);
    auto* d = cairo_image_surface_get_data(dst);
    int ss = cairo_image_surface_get_stride(src), ms = cairo_image_surface_get_stride(scaled),
        ds = cairo_image_surface_get_stride(dst);
    for (int y = 0; y < h; ++y) {
        auto const* srow = reinterpret_cast<std::uint32_t const*>(s + std::size_t(y) * std::size_t(ss));
        auto const* mrow = reinterpret_cast<std::uint32_t const*>(m + std::size_t(y) * std::size_t(ms));
        auto* drow = reinterpret_cast<std::uint32_t*>(d + std::size_t(y) * std::size_t(ds));
        for (int x = 0; x < w; ++x) {
            // White gives 0 and black 255. All four channels are multiplied by the same factor,
            // which keeps the pixel correctly premultiplied; 127 rounds the division. A channel of
            // 200 with keep 128 becomes (25600 + 127) / 255 = 100.
            unsigned keep = 255u - luminance(mrow[x]);
            std::uint32_t p = srow[x], q = 0;
            for (int shift = 0; shift < 32; shift += 8)
                q |= ((((p >> shift) & 0xffu) * keep + 127u) / 255u) << shift;
            drow[x] = q;
        }
    }
    // Tells cairo that the pixels were changed behind its back.
    cairo_surface_mark_dirty(dst);
    cairo_surface_destroy(scaled);
    return out;
}

std::shared_ptr<Image> imageSizedWithColor(Size size, Color c) {
    auto out = Image::blank(size, 1);
    if (!out)
        return nullptr;
    cairo_t* cr = cairo_create(out->surface());
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out->surface());
    return out;
}

Rect imageFrame(Image const& image) { return {0, 0, image.size().width, image.size().height}; }

}  // namespace UXImageExtension
