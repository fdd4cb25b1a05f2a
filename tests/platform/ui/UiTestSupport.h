#pragma once
// Resources made by the tests: a resources folder of their own with PNGs
// drawn by Cairo.

#include "platform/ui/Image.h"
#include "support/ImageCompare.h"
#include "support/TempFolder.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace orbel::test {

// An image's pixels as straight bytes R, G, B, A (still premultiplied), top row first.
inline RgbaPicture pictureOf(platform::ui::Image const& image) {
    RgbaPicture p{image.pixelWidth(), image.pixelHeight(), {}};
    p.pixels.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
    cairo_surface_t* s = image.surface();
    cairo_surface_flush(s);
    auto const* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride))[x];
            std::uint8_t* o = p.pixels.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
            o[0] = std::uint8_t(v >> 16), o[1] = std::uint8_t(v >> 8), o[2] = std::uint8_t(v),
            o[3] = std::uint8_t(v >> 24);
        }
    return p;
}

// Points ORBELDJ_RESOURCES at a fresh folder for one test.
class TestResources {
public:
    TestResources() : folder_("ui-resources") {
        if (char const* old = std::getenv("ORBELDJ_RESOURCES"))
            old_ = old;
        ::setenv("ORBELDJ_RESOURCES", folder_.path().c_str(), 1);
        std::filesystem::create_directories(folder_.path() / "layouts");
        std::filesystem::create_directories(folder_.path() / "images");
        platform::ui::Image::clearCache();
    }
    ~TestResources() {
        if (old_)
            ::setenv("ORBELDJ_RESOURCES", old_->c_str(), 1);
        else
            ::unsetenv("ORBELDJ_RESOURCES");
        platform::ui::Image::clearCache();
    }
    std::filesystem::path const& path() const { return folder_.path(); }
    void write(std::string const& relative, std::string const& text) const {
        std::ofstream(folder_.path() / relative, std::ios::binary) << text;
    }
    // A w x h PNG of one colour under images/.
    void png(std::string const& leaf, int w, int h, double r, double g, double b, double a = 1) const {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (folder_.path() / "images" / leaf).c_str());
        cairo_surface_destroy(s);
    }

private:
    TempFolder folder_;
    std::optional<std::string> old_;
};

}  // namespace orbel::test
