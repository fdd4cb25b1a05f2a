#pragma once
// Bitmaps: Cairo ARGB32 (premultiplied) surfaces with a scale. Sizes are in
// points (pixels / scale). Images are immutable once made.

#include "platform/ui/Types.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace platform::ui {

class Image {
public:
    // No side may be larger: such files give no image.
    static constexpr int kMaxSide = 8192;

    // A resource image by name (".png" optional), cached for the run. On a
    // scale-2 screen "<name>@2x.png" at scale 2 when there is one, else
    // "<name>.png" at scale 1. Null when neither loads.
    static std::shared_ptr<Image> named(std::string_view name);
    // Uncached, scale 1. Null for a missing, empty, truncated, non-PNG or
    // too large file.
    static std::shared_ptr<Image> withContentsOfFile(std::filesystem::path const& file);
    static std::shared_ptr<Image> withPngData(std::span<std::uint8_t const> bytes, float scale = 1);
    // Takes its own reference to an ARGB32 image surface; null for anything else.
    static std::shared_ptr<Image> withSurface(cairo_surface_t* surface, float scale = 1);
    // From premultiplied RGBA bytes, top row first (as GL reads them back).
    static std::shared_ptr<Image> withRgba(std::span<std::uint8_t const> rgba, int width, int height, float scale = 1);
    // A blank (transparent) image of size points at scale, for drawing into.
    static std::shared_ptr<Image> blank(Size size, float scale = 1);
    // Forgets named images (tests change the resources folder).
    static void clearCache();

    ~Image();
    Image(Image const&) = delete;
    Image& operator=(Image const&) = delete;

    std::uint64_t id() const { return id_; }
    cairo_surface_t* surface() const { return surface_; }
    int pixelWidth() const;
    int pixelHeight() const;
    float scale() const { return scale_; }
    Size size() const { return {float(pixelWidth()) / scale_, float(pixelHeight()) / scale_}; }
    // Stretches the whole image over r (points of the context).
    void drawInRect(cairo_t* cr, Rect r, float alpha = 1) const;
    // Writes a PNG; false on failure.
    bool writePng(std::filesystem::path const& file) const;

private:
    Image(cairo_surface_t* s, float scale);
    cairo_surface_t* surface_;
    float scale_;
    std::uint64_t id_;
};

}  // namespace platform::ui
