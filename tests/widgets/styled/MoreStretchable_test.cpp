// Nine-slice stretch: where each piece lands, and corners that keep their pixels.
#include "widgets/styled/MoreStretchable.h"

#include "platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::ui;

namespace {

// Every pixel of its own colour, so a probe tells where a pixel came from.
std::shared_ptr<Image> patterned(int w, int h) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &rgba[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 3), p[1] = std::uint8_t(y * 6), p[2] = std::uint8_t((x * 7 + y * 11) % 256),
            p[3] = 255;
        }
    return Image::withRgba(rgba, w, h);
}

TEST(MoreStretchable, PiecesOfA77By37BackgroundStretchedTo200) {
    auto pieces = MoreStretchable::piecesForSize({77, 37}, {15, 9, 47, 19}, {200, 37});
    // Centre first, with its half-pixel overhang; margins 15, 9, 15, 9.
    EXPECT_EQ(pieces[0].source, Rect(15, 9, 47, 19));
    EXPECT_EQ(pieces[0].destination, Rect(15, 9, 170.5f, 19.5f));
    EXPECT_EQ(pieces[1].destination, Rect(15, 0, 170.5f, 9));  // top
    EXPECT_EQ(pieces[2].source, Rect(62, 9, 15, 19));          // right
    EXPECT_EQ(pieces[2].destination, Rect(185, 9, 15, 19.5f));
    EXPECT_EQ(pieces[3].destination, Rect(0, 9, 15, 19.5f));  // left
    EXPECT_EQ(pieces[4].source, Rect(15, 28, 47, 9));         // bottom
    EXPECT_EQ(pieces[4].destination, Rect(15, 28, 170, 9));
    EXPECT_EQ(pieces[8].source, Rect(62, 28, 15, 9));  // bottom-right corner
    EXPECT_EQ(pieces[8].destination, Rect(185, 28, 15, 9));
    EXPECT_EQ(MoreStretchable::stretchedMiddle({77, 37}, {15, 9, 47, 19}, {200, 37}), Rect(15, 9, 170, 19));
}

TEST(MoreStretchable, ASizeSmallerThanTheMarginsStretchesNothingNegative) {
    auto pieces = MoreStretchable::piecesForSize({77, 37}, {15, 9, 47, 19}, {20, 10});
    EXPECT_EQ(MoreStretchable::stretchedMiddle({77, 37}, {15, 9, 47, 19}, {20, 10}), Rect(15, 9, 0, 0));
    for (auto const& p : pieces) {
        EXPECT_GE(p.destination.width(), 0);
        EXPECT_GE(p.destination.height(), 0);
    }
    auto out = MoreStretchable::imageSizedStretchingInnerRect(patterned(77, 37), {20, 10}, {15, 9, 47, 19});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 20);
}

TEST(MoreStretchable, CornersKeepTheirPixelsAndTheMiddleStretches) {
    auto source = patterned(77, 37);
    auto out = MoreStretchable::imageSizedStretchingInnerRect(source, {200, 37}, {15, 9, 47, 19});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->pixelWidth(), 200);
    ASSERT_EQ(out->pixelHeight(), 37);
    EXPECT_EQ(out->scale(), 1);
    auto in = orbel::test::pictureOf(*source), got = orbel::test::pictureOf(*out);
    struct Corner {
        int sx, sy, dx, dy;
    };
    for (Corner c : {Corner{0, 0, 0, 0}, {62, 0, 185, 0}, {0, 28, 0, 28}, {62, 28, 185, 28}})
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 15; ++x)
                ASSERT_EQ(0, std::memcmp(in.at(c.sx + x, c.sy + y), got.at(c.dx + x, c.dy + y), 4))
                    << "corner pixel (" << c.dx + x << ", " << c.dy + y << ")";
    // Across the middle the source's inner columns spread out in order, from
    // its column 15 to its column 61, and no margin column is sampled there.
    for (int x = 15; x < 185; ++x) {
        EXPECT_LE(got.at(x, 18)[0], got.at(x + 1, 18)[0]) << x;
        EXPECT_NEAR(got.at(x, 18)[1], got.at(15, 18)[1], 1) << x;
    }
    EXPECT_NEAR(got.at(15, 18)[0], 45, 2);
    EXPECT_NEAR(got.at(184, 18)[0], 183, 2);
    EXPECT_FALSE(MoreStretchable::imageSizedStretchingInnerRect(nullptr, {200, 37}, {15, 9, 47, 19}));
}

}  // namespace
