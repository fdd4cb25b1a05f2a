/*
 * A face is built on one surface. startFace stretches the background over a scale-1 image and
 * works out the text rectangle, the caller draws the text or icon into that rectangle, and
 * finishFace gives the surface its final scale. Until that last step all sizes are in pixels,
 * which is why startFace doubles the size first for double resolution. Text is rendered into an
 * image of its own, so that it can be squeezed as a whole. Without a background both face
 * functions return null.
 */
#include "widgets/styled/RenderButtonStyled.h"

#include "platform/files/Folders.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "widgets/styled/DJStyleTables.h"
#include "widgets/styled/MoreStretchable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace RenderButtonStyled {

using namespace platform::ui;

namespace {

// Gaussian blur of an A8 surface in place; sigma in pixels.
void blurAlpha(cairo_surface_t* s, float sigma) {
    // Pending drawing must reach memory before the pixels are read directly; the mark_dirty at the
    // end tells cairo that they changed.
    cairo_surface_flush(s);
    int const w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int const stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Three sigmas to each side hold nearly the whole curve: sigma 2 gives radius 6 and 13
    // weights. A sigma of 0 gives radius 0 and returns before the division by sigma squared.
    int const radius = int(std::ceil(3 * sigma));
    if (radius <= 0 || w <= 0 || h <= 0)
        return;
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[std::size_t(i + radius)] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
    // Weights that add up to 1 keep a fully covered area at 255.
    for (auto& k : kernel)
        k /= sum;
    // A Gaussian splits into a row pass and a column pass, so the work per pixel grows with the
    // radius and not with its square. Floats in between avoid rounding twice.
    std::vector<float> a(std::size_t(w) * std::size_t(h)), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[std::size_t(y) * w + x] = data[std::size_t(y) * stride + x];
    // Outside the image counts as transparent, as a shadow past the edge is lost.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            // Near an edge the range is cut and the weights are not scaled up again, so coverage
            // fades there: at x = 2 with radius 6, i starts at -2.
            for (int i = std::max(-radius, -x); i <= std::min(radius, w - 1 - x); ++i)
                v += kernel[std::size_t(i + radius)] * a[std::size_t(y) * w + x + i];
            b[std::size_t(y) * w + x] = v;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = std::max(-radius, -y); i <= std::min(radius, h - 1 - y); ++i)
                v += kernel[std::size_t(i + radius)] * b[std::size_t(y + i) * w + x];
            data[std::size_t(y) * stride + x] = static_cast<unsigned char>(std::clamp(std::lround(v), 0l, 255l));
        }
    cairo_surface_mark_dirty(s);
}

void setColour(cairo_t* cr, DJStyleTables::Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Size pixelSize(Image const& i) { return {float(i.pixelWidth()), float(i.pixelHeight())}; }

// The background stretched over a new scale-1 image of the face's pixels.
struct Face {
    // Null when the background or the output image could not be had; textRect is then not to be
    // used.
    std::shared_ptr<Image> image;
    // In pixels of image, also at double resolution.
    Rect textRect;
};

Face startFace(Size size, std::string_view fileName, Rect inner, bool retina) {
    auto background = backgroundNamed(fileName);
    if (!background)
        return {};
    Size const pixels = retina ? Size{size.width * 2, size.height * 2} : size;
    auto out = Image::blank(pixels, 1);
    if (!out)
        return {};
    cairo_t* cr = cairo_create(out->surface());
    MoreStretchable::drawStretched(cr, *background, inner, pixelSize(*out));
    cairo_destroy(cr);
    return {out, textRectForSize(pixelSize(*background), inner, pixelSize(*out), retina)};
}

// At double resolution the same surface is wrapped at scale 2, so a face 200 pixels wide counts as
// 100 points; otherwise the face itself is returned.
std::shared_ptr<Image> finishFace(std::shared_ptr<Image> const& face, bool retina) {
    cairo_surface_flush(face->surface());
    return retina ? Image::withSurface(face->surface(), 2) : face;
}

}  // namespace

std::shared_ptr<Image> backgroundNamed(std::string_view fileName) {
    std::string const leaf(fileName);
    // Only a plain file name passes: a slash would lead into another folder, the leading dot
    // covers "." and "..", and an embedded zero would end the name early in a C string.
    if (leaf.empty() || leaf.find('/') != std::string::npos || leaf.find('\0') != std::string::npos || leaf[0] == '.')
        return nullptr;
    auto const root = platform::files::DesktopFolders().resources;
    // The images folder wins when both hold the name; a file that does not load there falls
    // through to the second folder.
    for (auto const& folder : {root / "images", root})
        if (auto image = Image::withContentsOfFile(folder / leaf))
            return image;
    return nullptr;
}

Rect textRectForSize(Size imagePixels, Rect inner, Size output, bool retina) {
    Rect const m = MoreStretchable::stretchedMiddle(imagePixels, inner, output);
    // One output pixel per side, two at double resolution: a middle at 20 with width 160 becomes
    // 18 and 164.
    float const widen = retina ? 2 : 1;
    return {m.x() - widen, m.y(), m.width() + 2 * widen, m.height()};
}

std::shared_ptr<Image> imageWithTextFontSizeStateOnRenderForRetina(std::string_view text, float fontSize, bool on,
                                                                   bool retina) {
    using namespace DJStyleTables;
    Font const font = Font::named(kFontFamily, fontSize);
    Size const line = text::measure(text, font);
    auto image = Image::blank({std::ceil(line.width), std::ceil(2 * line.height)}, 1);
    if (!image)
        return nullptr;
    cairo_surface_t* s = image->surface();
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = text::layout(cr, text, font);
    float const shift = hasToCorrectTextPositioning() ? 1 : 0;
    cairo_move_to(cr, -shift, line.height / 2 - shift);
    // As a path the text can be filled, stroked and copied for the glow without laying it out
    // again.
    pango_cairo_layout_path(cr, layout);
    g_object_unref(layout);
    float const outline = retina ? fontSize * kOutlinePerFontSize : 0;
    if (on) {
        // The glow: the drawn text's coverage, blurred, in the glow colour, beneath it.
        cairo_path_t* path = cairo_copy_path(cr);
        // A8 keeps coverage only, so the default opaque source will do. The stroke is added so
        // that the glow follows the outlined shape.
        cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, image->pixelWidth(), image->pixelHeight());
        cairo_t* a = cairo_create(alpha);
        cairo_append_path(a, path);
        cairo_fill_preserve(a);
        if (outline > 0)
            cairo_set_line_width(a, outline), cairo_stroke(a);
        cairo_destroy(a);
        cairo_path_destroy(path);
        blurAlpha(alpha, kGlowBlur / 2);
        setColour(cr, kGlow);
        // Masking leaves the current path of cr in place, and the fill below still needs it.
        cairo_mask_surface(cr, alpha, 0, 0);
        cairo_surface_destroy(alpha);
    }
    setColour(cr, on ? kOnFill : retina ? kOffFillDouble : kOffFillSingle);
    cairo_fill_preserve(cr);
    if (outline > 0) {
        setColour(cr, on ? kOnOutline : kOffOutline);
        cairo_set_line_width(cr, outline);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return image;
}

void drawStretchedTextInContextInRectStateOnFontSizeRenderForRetina(std::string_view text, cairo_t* cr, Rect rect,
                                                                    bool on, float fontSize, bool retina) {
    if (text.empty())
        return;
    auto image = imageWithTextFontSizeStateOnRenderForRetina(text, fontSize, on, retina);
    if (!image)
        return;
    float const tw = image->size().width, th = image->size().height;
    // A text 140 wide in a rect of 100 is squeezed to 100; one 60 wide keeps 60 and starts 20 in.
    // The height is kept either way.
    float const dw = std::min(rect.width(), tw);
    image->drawInRect(cr, {rect.x() + rect.width() / 2 - dw / 2, rect.y() + rect.height() / 2 - th / 2, dw, th});
}

std::shared_ptr<Image> imageSizedNamedImageInnerWithTextStateOnRenderForRetinaFontSize(
    Size size, std::string_view fileName, Rect inner, std::string_view text, bool on, bool retina, float fontSize) {
    auto face = startFace(size, fileName, inner, retina);
    if (!face.image)
        return nullptr;
    cairo_t* cr = cairo_create(face.image->surface());
    drawStretchedTextInContextInRectStateOnFontSizeRenderForRetina(text, cr, face.textRect, on, fontSize, retina);
    cairo_destroy(cr);
    return finishFace(face.image, retina);
}

std::shared_ptr<Image> imageSizedNamedImageInnerWithImageStateOnRenderForRetina(Size size, std::string_view fileName,
                                                                                Rect inner,
                                                                                std::shared_ptr<Image> const& icon,
                                                                                bool on, bool retina) {
    auto face = startFace(size, fileName, inner, retina);
    if (!face.image)
        return nullptr;
    // A null icon stays null in either state, and the face then shows the background alone.
    auto const drawn = on ? makeRedImage(icon) : icon;
    if (drawn) {
        cairo_t* cr = cairo_create(face.image->surface());
        drawn->drawInRect(cr, face.textRect);
        cairo_destroy(cr);
    }
    return finishFace(face.image, retina);
}

std::shared_ptr<Image> makeRedImage(std::shared_ptr<Image> const& icon) {
    if (!icon)
        return nullptr;
    float const scale = Screen::main().scale();
    auto out = Image::blank(icon->size(), scale);
    if (!out)
        return nullptr;
    cairo_t* cr = cairo_create(out->surface());
    auto const c = DJStyleTables::kRedIcon;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    // Maps icon pixels to output pixels: 20 onto 40 scales by 2. It has to come before the mask,
    // which is placed in the scaled units.
    cairo_scale(cr, double(out->pixelWidth()) / icon->pixelWidth(), double(out->pixelHeight()) / icon->pixelHeight());
    // Only the icon's alpha counts; its own colours are lost.
    cairo_mask_surface(cr, icon->surface(), 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(out->surface());
    return out;
}

}  // namespace RenderButtonStyled
