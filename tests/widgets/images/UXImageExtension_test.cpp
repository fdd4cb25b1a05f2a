/*
 * Paints small pictures with cairo, runs them through the image functions and checks single pixels
 * of what comes back. The sources come from one drawing helper and the results are read through
 * one pixel reader, as red, green, blue and alpha with the colours premultiplied. Red over blue
 * tells top from bottom, so a mirrored or shifted result shows in one or two probes.
 */
#include "widgets/images/UXImageExtension.h"

#include "platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace UXImageExtension;
using orbel::test::pictureOf;

namespace {

using Paint = std::function<void(cairo_t*)>;

// Takes its size in pixels, while Image::blank wants points, hence the division: 20 pixels at
// scale 2 are 10 points. The flush completes the drawing before the pixels are read directly.
std::shared_ptr<Image> drawn(int w, int h, Paint const& paint, float scale = 1) {
    auto image = Image::blank({float(w) / scale, float(h) / scale}, scale);
    cairo_t* cr = cairo_create(image->surface());
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return image;
}

// Top half red, bottom half blue.
std::shared_ptr<Image> redOverBlue(float scale = 1) {
    return drawn(
        20, 20,
        [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_rectangle(cr, 0, 0, 20, 10);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 1);
            cairo_rectangle(cr, 0, 10, 20, 10);
            cairo_fill(cr);
        },
        scale);
}

std::array<int, 4> rgba(Image const& image, int x, int y) {
    auto p = pictureOf(image);
    auto const* px = p.at(x, y);
    return {px[0], px[1], px[2], px[3]};
}

using Px = std::array<int, 4>;
constexpr Px kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

TEST(UXImageExtension, CopiesMirrorsAndMoves) {
    auto source = redOverBlue();
    auto flipped = imageBottomUpCopy(source);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->scale(), 1);
    EXPECT_EQ(rgba(*flipped, 10, 2), kBlue);
    EXPECT_EQ(rgba(*flipped, 10, 17), kRed);

    auto copy = imageCopy(source);
    EXPECT_EQ(rgba(*copy, 10, 2), kRed);
    EXPECT_EQ(rgba(*copy, 10, 17), kBlue);

    // The colours now meet at y 5, and x 35 lies beyond the source's width, so only a real stretch
    // puts colour there.
    auto stretched = imageCopyResized(source, {40, 10});
    ASSERT_EQ(stretched->pixelWidth(), 40);
    ASSERT_EQ(stretched->pixelHeight(), 10);
    EXPECT_EQ(rgba(*stretched, 35, 1), kRed);
    EXPECT_EQ(rgba(*stretched, 35, 8), kBlue);

    // (u, v) lands at (sx (u + tx), sy (v - ty)): moved 5 right and 5 down.
    auto moved = imageSizedCopyImageScaleXScaleYTranslateXTranslateY({30, 30}, source, 1, 1, 5, -5);
    EXPECT_EQ(rgba(*moved, 2, 2), kClear);
    EXPECT_EQ(rgba(*moved, 7, 7), kRed);
    EXPECT_EQ(rgba(*moved, 7, 22), kBlue);
    EXPECT_EQ(rgba(*moved, 27, 27), kClear);

    // A scale-2 image is copied by its points into a scale-1 one.
    auto fine = imageCopy(redOverBlue(2));
    EXPECT_EQ(fine->scale(), 1);
    EXPECT_EQ(fine->pixelWidth(), 10);
    EXPECT_EQ(rgba(*fine, 5, 1), kRed);
}

TEST(UXImageExtension, NoImageFromNothing) {
    EXPECT_FALSE(imageCopy(nullptr));
    EXPECT_FALSE(imageBottomUpCopy(nullptr));
    EXPECT_FALSE(imageCopyResized(nullptr, {4, 4}));
    // A zero or negative side counts as no image, just like a null source.
    EXPECT_FALSE(imageCopyResized(redOverBlue(), {0, 4}));
    EXPECT_FALSE(imageSizedWithColor({-1, 4}, {1, 0, 0, 1}));
    EXPECT_FALSE(applyMask(nullptr, redOverBlue()));
    EXPECT_FALSE(applyMask(redOverBlue(), nullptr));
}

TEST(UXImageExtension, ColourImageAndFrame) {
    auto image = imageSizedWithColor({6, 3}, {0, 0, 1, 1});
    ASSERT_TRUE(image);
    EXPECT_EQ(rgba(*image, 5, 2), kBlue);
    // The frame is in points from the origin: 20 pixels at scale 2 give 10.
    auto f = imageFrame(*redOverBlue(2));
    EXPECT_EQ(f, (Rect{0, 0, 10, 10}));
}

// A 4 x 1 mask stretched over the 20 x 20 image: columns black, white, grey
// and, for a colour mask, pure green (luminance 0.587).
TEST(UXImageExtension, MaskShowsWhereBlackHidesWhereWhite) {
    auto stripes = [](double alpha) {
        return drawn(4, 1, [alpha](cairo_t* cr) {
            double const colours[4][3] = {{0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0, 1, 0}};
            for (int i = 0; i < 4; ++i) {
                cairo_set_source_rgba(cr, colours[i][0], colours[i][1], colours[i][2], alpha);
                cairo_rectangle(cr, i, 0, 1, 1);
                cairo_fill(cr);
            }
        });
    };
    // Both rounds expect the same result, so the mask's own alpha must not count: white at alpha
    // 0.5 still hides completely.
    for (double alpha : {1.0, 0.5}) {
        SCOPED_TRACE(alpha);
        auto masked = applyMask(redOverBlue(), stripes(alpha));
        ASSERT_TRUE(masked);
        ASSERT_EQ(masked->pixelWidth(), 20);
        // Each mask column becomes 5 pixels wide, so x 2, 7, 12 and 17 are the middles of the four
        // stripes.
        EXPECT_EQ(rgba(*masked, 2, 2), kRed);    // black: shown
        EXPECT_EQ(rgba(*masked, 7, 2), kClear);  // white: hidden
        auto grey = rgba(*masked, 12, 17);       // grey: half
        EXPECT_NEAR(grey[3], 127, 3);
        EXPECT_NEAR(grey[2], 127, 3);
        auto green = rgba(*masked, 17, 2);
        // What remains is one minus the luminance: 255 * 0.413 is about 105.
        EXPECT_NEAR(green[3], 255 * (1 - 0.587), 3);
    }
}

}  // namespace
