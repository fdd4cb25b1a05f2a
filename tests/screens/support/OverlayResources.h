#pragma once
// The build's resources seen through a folder of links, with pictures of the
// test's own added or put in place of the build's (flat colours that probes
// find). Set for the object's lifetime; the image cache is emptied both ways.

#include "platform/ui/Image.h"
#include "support/ScopedResources.h"
#include "support/TempFolder.h"

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

namespace screen_test {

class OverlayResources {
public:
    OverlayResources() : folder_("overlay-res") {
        std::filesystem::path const build = ORBEL_BUILD_RESOURCES_DIR;
        for (auto const& e : std::filesystem::directory_iterator(build))
            if (e.path().filename() != "images")
                std::filesystem::create_symlink(e.path(), folder_.path() / e.path().filename());
        std::filesystem::create_directories(folder_.path() / "images");
        for (auto const& e : std::filesystem::directory_iterator(build / "images"))
            std::filesystem::create_symlink(e.path(), images() / e.path().filename());
        scoped_ = std::make_unique<orbel::test::ScopedResources>(folder_.path());
        platform::ui::Image::clearCache();
    }
    ~OverlayResources() {
        scoped_.reset();
        platform::ui::Image::clearCache();
    }
    OverlayResources(OverlayResources const&) = delete;
    OverlayResources& operator=(OverlayResources const&) = delete;

    // A flat picture of w x h points at both scales, as name.png and name@2x.png.
    void flat(std::string const& name, int w, int h, double r, double g, double b) const {
        for (int scale : {1, 2}) {
            auto const file = images() / (name + (scale == 2 ? "@2x.png" : ".png"));
            std::filesystem::remove(file);
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
            cairo_t* cr = cairo_create(s);
            cairo_set_source_rgb(cr, r, g, b);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_write_to_png(s, file.c_str());
            cairo_surface_destroy(s);
        }
        platform::ui::Image::clearCache();
    }
    std::filesystem::path images() const { return folder_.path() / "images"; }

private:
    orbel::test::TempFolder folder_;
    std::unique_ptr<orbel::test::ScopedResources> scoped_;
};

}  // namespace screen_test
