/*
 * Checks rendered pictures against expected ones and leaves evidence on disk when they differ. The
 * comparison walks both pixel buffers once, building an amplified difference picture and
 * remembering the worst channel as it goes. Only when some channel exceeds the tolerance are the
 * three pictures passed to the PNG writer, which repacks RGBA bytes into cairo's pixel format. A
 * separate helper paints a single colour and encodes it in memory, without touching the disk.
 */
#include "support/ImageCompare.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace orbel::test {

bool writePicture(RgbaPicture const& p, std::string const& file) {
    if (p.width <= 0 || p.height <= 0)
        return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        // Rows are found by cairo's stride, which may be wider than the pixels need. Each pixel is
        // one native-endian 32-bit value, so shifts work on either byte order: 255, 128, 0 becomes
        // 0xffff8000.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < p.width; ++x) {
            auto const* c = p.at(x, y);
            // Shown opaque: a difference picture's alpha is a difference too.
            row[x] = 0xff000000u | (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
        }
    }
    // Cairo has to be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

::testing::AssertionResult picturesMatch(RgbaPicture const& actual, RgbaPicture const& expected, int tolerance,
                                         std::string const& name) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    // From here one index serves both buffers, so each must hold width * height * 4 bytes.
    RgbaPicture diff{actual.width, actual.height, std::vector<std::uint8_t>(actual.pixels.size())};
    long bad = 0;
    int worst = 0, wx = 0, wy = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        int d = std::abs(int(actual.pixels[i]) - int(expected.pixels[i]));
        // Scaled so that small errors are visible: 1 becomes 32, and 8 or more saturates at 255. A
        // difference in alpha alone shows as black in the PNG.
        diff.pixels[i] = std::uint8_t(std::min(255, d * 32));
        if (d > tolerance)
            ++bad;
        // Being strict, this keeps the first of equal maxima. With width 10, index 57 is pixel 14,
        // hence x 4, y 1.
        if (d > worst)
            worst = d, wx = int(i / 4 % std::size_t(actual.width)), wy = int(i / 4 / std::size_t(actual.width));
    }
    if (bad == 0)
        return ::testing::AssertionSuccess();
    namespace fs = std::filesystem;
    char const* base = std::getenv("ORBEL_TEST_BINARY_DIR");
    fs::path dir = fs::path(base != nullptr ? base : ".") / "image-failures";
    // With an error code a failed creation does not throw, so the mismatch is still reported.
    std::error_code ec;
    fs::create_directories(dir, ec);
    writePicture(actual, (dir / (name + "-actual.png")).string());
    writePicture(expected, (dir / (name + "-expected.png")).string());
    writePicture(diff, (dir / (name + "-diff.png")).string());
    auto const* a = actual.at(wx, wy);
    auto const* e = expected.at(wx, wy);
    return ::testing::AssertionFailure() << name << ": " << bad << " channels differ by more than " << tolerance
                                         << "; worst " << worst << " at (" << wx << ", " << wy << ") actual "
                                         << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << "," << int(a[3])
                                         << " expected " << int(e[0]) << "," << int(e[1]) << "," << int(e[2]) << ","
                                         << int(e[3]) << "; pictures in " << dir.string();
}

std::string solidPng(int side, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    // Cairo hands over the PNG in several chunks, all before this call returns, so appending to a
    // local string suffices.
    cairo_surface_write_to_png_stream(
        s,
        [](void* out, unsigned char const* data, unsigned int n) {
            static_cast<std::string*>(out)->append(reinterpret_cast<char const*>(data), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

}  // namespace orbel::test
