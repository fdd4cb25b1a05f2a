/*
 * Copies an image's pixels into a plain byte buffer once, then answers colour lookups from it
 * without going back to the image. Rectangle lookups become fractions, fractions become pixel
 * positions, and the pixel readers check these against imageRect_ before indexing. Both layouts
 * share the same index formula through bytesPerPixel_ and bytesPerRow_, so these must change
 * together with the buffer.
 */
#include "widgets/images/UXImagePinner.h"

#include <cmath>

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Point;
using platform::ui::Rect;

std::shared_ptr<UXImagePinner> UXImagePinner::pinnerWithImage(std::shared_ptr<Image> const& image) {
    auto p = std::make_shared<UXImagePinner>();
    p->initWithImage(image);
    return p;
}

std::shared_ptr<UXImagePinner> UXImagePinner::pinnerWithImageRedOnly(std::shared_ptr<Image> const& image) {
    auto p = std::make_shared<UXImagePinner>();
    p->initWithImageRedOnly(image);
    return p;
}

void UXImagePinner::initWithImage(std::shared_ptr<Image> const& image) {
    cleanup();
    if (!image)
        return;
    width_ = std::uint32_t(image->pixelWidth());
    height_ = std::uint32_t(image->pixelHeight());
    bytesPerPixel_ = 4;
    bytesPerRow_ = 4 * width_;
    // In pixels, not points, so a scale-2 image covers twice its point size here.
    imageRect_ = {0, 0, float(width_), float(height_)};
    rawImage_.resize(std::size_t(bytesPerRow_) * height_);
    cairo_surface_t* s = image->surface();
    cairo_surface_flush(s);
    auto const* data = cairo_image_surface_get_data(s);
    auto stride = std::size_t(cairo_image_surface_get_stride(s));
    for (std::uint32_t y = 0; y < height_; ++y)
        for (std::uint32_t x = 0; x < width_; ++x) {
            // cairo's pixel is one 32-bit word with alpha in the top byte; shifting gives the
            // channels in the same order on any byte order.
            auto v = reinterpret_cast<std::uint32_t const*>(data + y * stride)[x];
            std::uint8_t* o = rawImage_.data() + y * bytesPerRow_ + 4 * x;
            o[0] = std::uint8_t(v >> 16), o[1] = std::uint8_t(v >> 8), o[2] = std::uint8_t(v),
            o[3] = std::uint8_t(v >> 24);
        }
}

void UXImagePinner::initWithImageRedOnly(std::shared_ptr<Image> const& image) {
    initWithImage(image);
    std::vector<std::uint8_t> red(std::size_t(width_) * height_);
    // Red is byte 0 of each four-byte pixel. With no image, width and height are 0 and the loop
    // does not run.
    for (std::size_t i = 0; i < red.size(); ++i)
        red[i] = rawImage_[4 * i];
    rawImage_ = std::move(red);
    bytesPerPixel_ = 1;
    bytesPerRow_ = width_;
}

float UXImagePinner::redAtPixel(Point p) const {
    if (!imageRect_.contains(p))
        return 0;
    // Truncates the position, whereas getAtPixel rounds it: at x = 2.6 this reads column 2 and
    // getAtPixel column 3.
    return float(rawImage_[std::size_t(p.x) * bytesPerPixel_ + std::size_t(p.y) * bytesPerRow_]) / 255;
}

std::optional<Color> UXImagePinner::getAtPixel(Point p) const {
    if (!imageRect_.contains(p))
        return std::nullopt;
    Point at{std::round(p.x), std::round(p.y)};
    // Rounding can step over the edge: in an image 10 pixels wide, 9.7 becomes 10, past the last
    // column.
    if (!imageRect_.contains(at))
        return std::nullopt;
    std::uint8_t const* px = rawImage_.data() + std::size_t(at.x) * bytesPerPixel_ + std::size_t(at.y) * bytesPerRow_;
    if (bytesPerPixel_ == 1)
        return Color{float(px[0]) / 255, 0, 0, 1};
    return Color{float(px[0]) / 255, float(px[1]) / 255, float(px[2]) / 255, float(px[3]) / 255};
}

std::optional<Color> UXImagePinner::getAtAbsoluteXAndY(float u, float v) const {
    // Scaled by the size less one, so that 1 is the last pixel: at width 101, u = 0.5 reads column
    // 50.
    return getAtPixel({u * float(width_ - 1), v * float(height_ - 1)});
}

float UXImagePinner::redAtAbsoluteXAndY(float u, float v) const {
    return redAtPixel({u * float(width_ - 1), v * float(height_ - 1)});
}

std::optional<Color> UXImagePinner::getMappingInRect(Point p, Rect r) const {
    // The last point of r, at width - 1, maps to 1: in a rectangle 101 wide, an offset of 50 gives
    // 0.5.
    return getAtAbsoluteXAndY((p.x - r.x()) / (r.width() - 1), (p.y - r.y()) / (r.height() - 1));
}

float UXImagePinner::redMappingInRect(Point p, Rect r) const {
    return redAtAbsoluteXAndY((p.x - r.x()) / (r.width() - 1), (p.y - r.y()) / (r.height() - 1));
}

void UXImagePinner::cleanup() {
    rawImage_.clear();
    // clear alone would keep the memory reserved.
    rawImage_.shrink_to_fit();
    width_ = height_ = bytesPerRow_ = 0;
    imageRect_ = {};
}
