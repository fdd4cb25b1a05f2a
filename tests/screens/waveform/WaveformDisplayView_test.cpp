// One tile drawn into a Cairo image: the envelope centred or rectified, the
// half-point centre line where the data has ended, the shaded loop.
#include "platform/ui/UiTestSupport.h"
#include "screens/waveform/WaveformDisplayView.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

using namespace platform::ui;

namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kBlack{0, 0, 0}, kGrey{170, 170, 170}, kLoop{80, 0, 0};

class WaveformTile : public ::testing::Test {
protected:
    // A 100 x 40 tile over the whole of 200 bytes: 255 in the first half, 0 after.
    void SetUp() override {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(200, 0);
        std::fill(bytes->begin(), bytes->begin() + 100, 255);
        tile->setFrame({0, 0, 100, 40});
        tile->setWaveDataAndBeatsMap(bytes, nullptr, 0, 1);
    }
    // The tile drawn at scale 1.
    orbel::test::RgbaPicture draw() {
        tile->checkNeedsDisplay();
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 40);
        cairo_t* cr = cairo_create(s);
        tile->drawRect(cr, tile->bounds());
        cairo_destroy(cr);
        auto image = Image::withSurface(s);
        cairo_surface_destroy(s);
        return orbel::test::pictureOf(*image);
    }
    static Rgb at(orbel::test::RgbaPicture const& p, int x, int y) {
        auto const* c = p.at(x, y);
        return {c[0], c[1], c[2]};
    }
    // Column x from y0 to y1 (exclusive) is all of the colour.
    static ::testing::AssertionResult column(orbel::test::RgbaPicture const& p, int x, int y0, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            if (at(p, x, y) != c)
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << at(p, x, y)[0] << " "
                                                     << at(p, x, y)[1] << " " << at(p, x, y)[2];
        return ::testing::AssertionSuccess();
    }
    std::shared_ptr<WaveformDisplayView> tile = std::make_shared<WaveformDisplayView>();
};

TEST_F(WaveformTile, CentredFillsAboutTheMiddleAndLeavesAHalfPointLineAfterTheData) {
    auto p = draw();
    EXPECT_EQ(tile->resampledWaveformData().size(), 100u);
    // h/2 - A to h/2 + A + 0.5: the whole height where the bytes are full.
    EXPECT_TRUE(column(p, 25, 0, 40, kGrey));
    // Past the data: only the half-point line under the centre.
    EXPECT_TRUE(column(p, 75, 0, 20, kBlack));
    EXPECT_TRUE(column(p, 75, 21, 40, kBlack));
    Rgb line = at(p, 75, 20);
    EXPECT_NEAR(line[0], 85, 10);  // about half of the grey
}

TEST_F(WaveformTile, RectifiedFillsFromTheBottom) {
    tile->setRectifiedMode(true);
    auto p = draw();
    EXPECT_TRUE(column(p, 25, 0, 40, kGrey));
    EXPECT_TRUE(column(p, 75, 0, 40, kBlack));

    auto half = std::make_shared<std::vector<std::uint8_t>>(200, 128);  // 128/255 x 40 = 20.08: 20 points
    tile->setWaveDataAndBeatsMap(half, nullptr, 0, 1);
    p = draw();
    EXPECT_TRUE(column(p, 50, 0, 20, kBlack));
    EXPECT_TRUE(column(p, 50, 20, 40, kGrey));
}

TEST_F(WaveformTile, LoopSelectionIsShadedWithinTheTile) {
    tile->setSelectionActive(true);
    tile->setSelectionFrom(0.6f);
    tile->setSelectionTo(1.5f);  // ends past the tile
    auto p = draw();
    EXPECT_TRUE(column(p, 59, 0, 19, kBlack));
    EXPECT_TRUE(column(p, 61, 0, 19, kLoop));
    EXPECT_TRUE(column(p, 99, 21, 40, kLoop));
    EXPECT_NEAR(at(p, 75, 20)[0], (170 + 80) / 2, 3);  // the centre line drawn over it
    tile->setSelectionActive(false);
    p = draw();
    EXPECT_TRUE(column(p, 61, 0, 19, kBlack));
}

TEST_F(WaveformTile, NothingDrawnBeforeResamplingOrAtAnotherWidth) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 40);
    cairo_t* cr = cairo_create(s);
    tile->drawRect(cr, tile->bounds());  // not resampled yet
    tile->checkNeedsDisplay();
    tile->setFrame({0, 0, 50, 40});  // the buffer is 100 long
    tile->drawRect(cr, tile->bounds());
    cairo_destroy(cr);
    auto image = Image::withSurface(s);
    cairo_surface_destroy(s);
    auto p = orbel::test::pictureOf(*image);
    EXPECT_EQ(p.at(25, 20)[3], 0);
    EXPECT_EQ(p.at(75, 20)[3], 0);
}

}  // namespace
