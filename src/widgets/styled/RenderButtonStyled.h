#pragma once
// Styled faces: a background stretched by nine-slice with a text or an icon
// on top. Every call renders new images; nothing is kept. Main thread.

#include "platform/ui/Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace RenderButtonStyled {

using platform::ui::Image;
using platform::ui::Rect;
using platform::ui::Size;

// A text face of size points (pixels at double resolution: twice as many,
// returned at scale 2). The background is the resource file of that exact
// name, read at scale 1; inner is in its pixels. Null without a background.
std::shared_ptr<Image> imageSizedNamedImageInnerWithTextStateOnRenderForRetinaFontSize(
    Size size, std::string_view fileName, Rect inner, std::string_view text, bool on, bool retina, float fontSize);
// An icon face: the icon (red when on) stretched over the widened middle.
std::shared_ptr<Image> imageSizedNamedImageInnerWithImageStateOnRenderForRetina(Size size, std::string_view fileName,
                                                                                Rect inner,
                                                                                std::shared_ptr<Image> const& icon,
                                                                                bool on, bool retina);
// The text, bold, one line, in the on or off look, on a transparent image
// twice the line's height; null for an empty text.
std::shared_ptr<Image> imageWithTextFontSizeStateOnRenderForRetina(std::string_view text, float fontSize, bool on,
                                                                   bool retina);
// Draws the text image centred in rect (pixels of cr), squeezed to its width
// when wider, never widened.
void drawStretchedTextInContextInRectStateOnFontSizeRenderForRetina(std::string_view text, cairo_t* cr, Rect rect,
                                                                    bool on, float fontSize, bool retina);
// The icon's silhouette in opaque red at the screen's scale.
std::shared_ptr<Image> makeRedImage(std::shared_ptr<Image> const& icon);
// Only old phone systems drew text a point off; never here.
constexpr bool hasToCorrectTextPositioning() { return false; }

// The background file of that name from the resources' images folder or the
// resources folder itself, at scale 1.
std::shared_ptr<Image> backgroundNamed(std::string_view fileName);
// The widened middle in which text and icons are drawn.
Rect textRectForSize(Size imagePixels, Rect inner, Size output, bool retina);

}  // namespace RenderButtonStyled
