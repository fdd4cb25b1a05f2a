/*
 * Draws the decorator into a small cairo picture and reads single pixels back, to check that an
 * opaque white frame follows the bounds through a resize and leaves the inside transparent.
 */
#include "widgets/layers/UXViewFrameDecorator.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The view drawn at scale 1 into a fresh transparent picture.
std::uint32_t pixelAt(UXViewFrameDecorator& view, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(s);
    view.renderInContext(cr);
    cairo_destroy(cr);
    // Cairo may hold drawing back until a flush, so the pixel bytes are read only after it.
    cairo_surface_flush(s);
    auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[x];
    cairo_surface_destroy(s);
    return v;
}

}  // namespace

TEST(UXViewFrameDecorator, WhiteFrameAroundTheBoundsAfterEachResize) {
    UXViewFrameDecorator view({0, 0, 20, 20});
    EXPECT_EQ(pixelAt(view, 0, 10), 0xffffffffu);
    EXPECT_EQ(pixelAt(view, 10, 19), 0xffffffffu);
    EXPECT_EQ(pixelAt(view, 10, 10), 0u);
    view.setFrame({0, 0, 30, 30});
    EXPECT_EQ(pixelAt(view, 29, 15), 0xffffffffu);
    EXPECT_EQ(pixelAt(view, 19, 15), 0u);
}
