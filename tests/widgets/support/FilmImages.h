#pragma once
// Film strips drawn by the tests: a grid of cells, cell i filled with red i,
// green 255 (so no cell is black), laid row after row.

#include "platform/ui/Image.h"

#include <cairo.h>

#include <memory>

namespace orbel::test {

inline std::shared_ptr<platform::ui::Image> filmGrid(int columns, int rows, int w, int h) {
    auto image = platform::ui::Image::blank({float(columns * w), float(rows * h)}, 1);
    cairo_t* cr = cairo_create(image->surface());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            cairo_set_source_rgb(cr, (r * columns + c) / 255.0, 1, 0);
            cairo_rectangle(cr, c * w, r * h, w, h);
            cairo_fill(cr);
        }
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return image;
}

// Red of the pixel at (x, y) of a Cairo ARGB32 surface.
inline int redAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    auto const* row = cairo_image_surface_get_data(s) + std::size_t(y) * std::size_t(cairo_image_surface_get_stride(s));
    return int((reinterpret_cast<std::uint32_t const*>(row)[x] >> 16) & 0xff);
}

}  // namespace orbel::test
