#pragma once
// Reads single pixels of an image from its own copy of the pixels (red,
// green, blue, alpha bytes, premultiplied, rows from the top; or the red
// byte alone): by pixel, by position 0..1, or by a point in a rectangle.

#include "platform/ui/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class UXImagePinner {
public:
    static std::shared_ptr<UXImagePinner> pinnerWithImage(std::shared_ptr<platform::ui::Image> const& image);
    static std::shared_ptr<UXImagePinner> pinnerWithImageRedOnly(std::shared_ptr<platform::ui::Image> const& image);

    UXImagePinner() = default;
    void initWithImage(std::shared_ptr<platform::ui::Image> const& image);
    void initWithImageRedOnly(std::shared_ptr<platform::ui::Image> const& image);

    // None outside the image, also once rounded to the nearest pixel.
    std::optional<platform::ui::Color> getAtPixel(platform::ui::Point p) const;
    // 0..1; 0 outside the image.
    float redAtPixel(platform::ui::Point p) const;
    // u, v in 0..1 over the first to the last pixel.
    std::optional<platform::ui::Color> getAtAbsoluteXAndY(float u, float v) const;
    float redAtAbsoluteXAndY(float u, float v) const;
    // p's place in r, read as getAtAbsoluteXAndY.
    std::optional<platform::ui::Color> getMappingInRect(platform::ui::Point p, platform::ui::Rect r) const;
    float redMappingInRect(platform::ui::Point p, platform::ui::Rect r) const;
    // Lets go of the pixels: every read then finds nothing.
    void cleanup();

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t bytesPerPixel() const { return bytesPerPixel_; }
    std::uint32_t bytesPerRow() const { return bytesPerRow_; }
    platform::ui::Rect imageRect() const { return imageRect_; }

private:
    std::vector<std::uint8_t> rawImage_;
    std::uint32_t width_ = 0, height_ = 0;
    std::uint32_t bytesPerPixel_ = 4;
    std::uint32_t bytesPerRow_ = 0;
    platform::ui::Rect imageRect_;
};
