#pragma once
// Resources made by the tests: a resources folder of their own with PNGs
// drawn by Cairo.

#include "platform/ui/Image.h"
#include "support/TempFolder.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace orbel::test {

// Points ORBELDJ_RESOURCES at a fresh folder for one test.
class TestResources {
public:
    TestResources() : folder_("ui-resources") {
        if (char const* old = std::getenv("ORBELDJ_RESOURCES")) old_ = old;
        ::setenv("ORBELDJ_RESOURCES", folder_.path().c_str(), 1);
        std::filesystem::create_directories(folder_.path() / "layouts");
        std::filesystem::create_directories(folder_.path() / "images");
        platform::ui::Image::clearCache();
    }
    ~TestResources() {
        if (old_) ::setenv("ORBELDJ_RESOURCES", old_->c_str(), 1);
        else ::unsetenv("ORBELDJ_RESOURCES");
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
