#pragma once
// Image copies resized, redrawn or mirrored, a mask applied, a plain colour
// image. Every image made here has scale 1; sizes are points. A missing
// image, an empty size or a side past Image::kMaxSide gives no image.

#include "platform/ui/Image.h"

#include <memory>

namespace UXImageExtension {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Rect;
using platform::ui::Size;

// Each point (u, v) of the image, from its top-left corner with y down,
// lands at (sx (u + tx), sy (v - ty)); the rest is transparent.
std::shared_ptr<Image> imageSizedCopyImageScaleXScaleYTranslateXTranslateY(Size size,
                                                                           std::shared_ptr<Image> const& image,
                                                                           float sx, float sy, float tx, float ty);
// Stretched to the size: both imageCopy:resized: and the receiver's imageCopyResized:.
std::shared_ptr<Image> imageCopyResized(std::shared_ptr<Image> const& image, Size size);
// Redrawn at the same size.
std::shared_ptr<Image> imageCopy(std::shared_ptr<Image> const& image);
// Mirrored top to bottom.
std::shared_ptr<Image> imageBottomUpCopy(std::shared_ptr<Image> const& image);
// The image where the mask (scaled to it, nearest pixel) is black, hidden
// where it is white, partly where grey. A colour mask counts by its
// luminance; its alpha is ignored.
std::shared_ptr<Image> applyMask(std::shared_ptr<Image> const& image, std::shared_ptr<Image> const& mask);
std::shared_ptr<Image> imageSizedWithColor(Size size, Color colour);
// (0, 0, width, height) of the image's size.
Rect imageFrame(Image const& image);

}  // namespace UXImageExtension
