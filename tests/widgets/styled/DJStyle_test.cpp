// Styled faces: sizes and scales, text placement, the on and off looks,
// icon faces and the face sets of buttons and GL images.
#include "widgets/styled/DJStyle.h"
#include "widgets/styled/DJStyleTables.h"
#include "widgets/styled/RenderButtonStyled.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiTestSupport.h"
#include "widgets/gl/GLWidgetTestSupport.h"
#include "widgets/gl/UXGLImage.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using orbel::test::RgbaPicture;

namespace {

// Flat backgrounds: dark grey off, blue on, so probes tell them apart.
void writeBackgrounds(orbel::test::TestResources const& res) {
    // One pair for each screen scale. The @2x width is 155, not 2 x 77 = 154, and the inner
    // rectangles used below count on it: 32 + 91 + 32.
    res.png("Horiz_Buts_Clean_Off.png", 77, 37, 0.2, 0.2, 0.2);
    res.png("Horiz_Buts_Clean_On.png", 77, 37, 0, 0, 0.6);
    res.png("Horiz_Buts_Clean_Off@2x.png", 155, 74, 0.2, 0.2, 0.2);
    res.png("Horiz_Buts_Clean_On@2x.png", 155, 74, 0, 0, 0.6);
}

// The fills turn into bytes as 0.2 x 255 = 51 and 0.6 x 255 = 153; two steps of slack allow for
// rounding.
bool isOffBackground(std::uint8_t const* p) { return std::abs(p[0] - 51) <= 2 && std::abs(p[2] - 51) <= 2; }
bool isOnBackground(std::uint8_t const* p) { return p[0] <= 2 && std::abs(p[2] - 153) <= 2; }
bool isRed(std::uint8_t const* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
// The lower bound of 140 keeps the dark grey background, 51 in each channel, from counting as
// text.
bool isGrey(std::uint8_t const* p) { return p[0] > 140 && std::abs(p[0] - p[1]) < 8 && std::abs(p[0] - p[2]) < 8; }

// Columns holding a pixel that is not the background.
struct Ink {
    // The starting values lie outside the pictures used here, so the first inked pixel sets both.
    // A picture without ink leaves a hugely negative width, which fails the width checks below.
    int minX = 1 << 20, maxX = -1;
    int width() const { return maxX - minX + 1; }
};
Ink inkOf(RgbaPicture const& p, bool (*background)(std::uint8_t const*)) {
    Ink ink;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!background(p.at(x, y)))
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
    return ink;
}
int count(RgbaPicture const& p, bool (*test)(std::uint8_t const*)) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            n += test(p.at(x, y));
    return n;
}

class DJStyleFaces : public ::testing::Test {
protected:
    void SetUp() override { writeBackgrounds(res); }
    // The main screen is shared between tests, and the resolution test leaves its scale at 1,
    // while the other tests here expect 2.
    void TearDown() override { Screen::main().setScale(2); }
    std::shared_ptr<Button> button(float w, float h) {
        auto b = std::make_shared<Button>();
        b->setFrame({0, 0, w, h});
        return b;
    }
    orbel::test::TestResources res;
};

TEST_F(DJStyleFaces, ResolutionFollowsTheScaleOfTheOffBackground) {
    struct Case {
        float screenScale;
        int pixelsWide, pixelsHigh;
        float faceScale;
    } const cases[] = {{2, 200, 74, 2}, {1, 100, 37, 1}};
    for (auto c : cases) {
        Screen::main().setScale(c.screenScale);
        // The faces must be built from backgrounds loaded at this case's scale, not from ones
        // cached in the round before.
        Image::clearCache();
        EXPECT_EQ(DJStyle::rendersForRetina(), c.screenScale == 2);
        auto b = button(100, 37);
        DJStyle::applyDJStyleImagesWithText(*b, "CUE");
        auto off = b->imageForState(ControlState::Normal), on = b->imageForState(ControlState::Highlighted);
        ASSERT_TRUE(off && on);
        EXPECT_EQ(off->pixelWidth(), c.pixelsWide);
        EXPECT_EQ(off->pixelHeight(), c.pixelsHigh);
        EXPECT_EQ(off->scale(), c.faceScale);
        EXPECT_EQ(on->size(), (Size{100, 37}));
        auto pOff = orbel::test::pictureOf(*off), pOn = orbel::test::pictureOf(*on);
        // Pixel 1, 1 lies in the corner, outside the text rectangle, so it shows bare background.
        EXPECT_TRUE(isOffBackground(pOff.at(1, 1)));
        EXPECT_TRUE(isOnBackground(pOn.at(1, 1)));
        EXPECT_GT(count(pOff, isGrey), 20) << "grey text on the off face";
        EXPECT_EQ(count(pOff, isRed), 0);
        EXPECT_GT(count(pOn, isRed), 20) << "red text on the on face";
    }
}

TEST_F(DJStyleFaces, TextRectangleIsTheMiddleWidenedByOneOrTwoPixels) {
    // The margins beside the inner rectangle are 15 each (77 - 15 - 47 on the right), so the
    // middle runs from 15 and is 200 - 30 = 170 wide; one pixel more on each side gives 14 and
    // 172. For retina the margins are 32, the middle is 136 wide, and two pixels on each side give
    // 30 and 140.
    EXPECT_EQ(RenderButtonStyled::textRectForSize({77, 37}, {15, 9, 47, 19}, {200, 37}, false), Rect(14, 9, 172, 19));
    EXPECT_EQ(RenderButtonStyled::textRectForSize({155, 74}, {32, 21, 91, 32}, {200, 74}, true), Rect(30, 21, 140, 32));
}

TEST_F(DJStyleFaces, LongTextIsSqueezedIntoTheTextRectangleShortTextKeepsItsWidthCentred) {
    Rect const inner(32, 21, 91, 32);
    Rect const textRect = RenderButtonStyled::textRectForSize({155, 74}, inner, {200, 74}, true);
    auto face = [&](char const* text) {
        return orbel::test::pictureOf(
            *RenderButtonStyled::imageSizedNamedImageInnerWithTextStateOnRenderForRetinaFontSize(
                {100, 37}, "Horiz_Buts_Clean_Off@2x.png", inner, text, false, true, 20));
    };
    // Draws the text by itself on a transparent ground, at the same font size and in the off look,
    // which has no glow to widen the ink. This is the natural width that the fitted text is
    // measured against.
    auto ownInk = [](char const* text) {
        return inkOf(orbel::test::pictureOf(
                         *RenderButtonStyled::imageWithTextFontSizeStateOnRenderForRetina(text, 20, false, true)),
                     [](std::uint8_t const* p) { return p[3] == 0; });
    };
    auto longInk = inkOf(face("LOW PASS FILTER ENVELOPE"), isOffBackground);
    EXPECT_GE(longInk.minX, int(textRect.x()));
    EXPECT_LE(longInk.maxX, int(textRect.x() + textRect.width()));
    EXPECT_GT(longInk.width(), textRect.width() - 8) << "squeezed to the rectangle, not clipped";
    // The text has to be wider when drawn alone, or it would have fitted anyway and the bounds
    // above would prove no squeezing.
    EXPECT_LT(longInk.width(), ownInk("LOW PASS FILTER ENVELOPE").width());

    auto shortInk = inkOf(face("LP"), isOffBackground);
    EXPECT_NEAR(shortInk.width(), ownInk("LP").width(), 1);
    // maxX is the last inked column, so adding 1 turns it into an edge: ink from 90 to 109 has its
    // middle at 100, as does the rectangle, 30 + 140 / 2.
    EXPECT_NEAR((shortInk.minX + shortInk.maxX + 1) / 2.0, textRect.x() + textRect.width() / 2, 1.5);
}

TEST_F(DJStyleFaces, OnTextGlowsBeyondItsLettersOffTextDoesNot) {
    auto on =
        orbel::test::pictureOf(*RenderButtonStyled::imageWithTextFontSizeStateOnRenderForRetina("FX", 20, true, true));
    auto off =
        orbel::test::pictureOf(*RenderButtonStyled::imageWithTextFontSizeStateOnRenderForRetina("FX", 20, false, true));
    // Pixels are compared at equal coordinates, which needs pictures of the same width in both
    // looks.
    ASSERT_EQ(on.width, off.width);
    int glowOnly = 0;
    for (int y = 0; y < on.height; ++y)
        for (int x = 0; x < on.width; ++x)
            if (off.at(x, y)[3] == 0 && on.at(x, y)[3] > 8) {
                ++glowOnly;
                EXPECT_EQ(on.at(x, y)[1], 0);  // the glow is pure red
            }
    // This asks for more than four glow pixels per column on average, so a few stray edge pixels
    // are not enough.
    EXPECT_GT(glowOnly, on.width * 4);
    EXPECT_FALSE(RenderButtonStyled::imageWithTextFontSizeStateOnRenderForRetina("", 20, true, true));
}

TEST_F(DJStyleFaces, ForcedOnStateGivesTheRedFaceForBothStates) {
    auto b = button(100, 37);
    DJStyle::applyDJStyleImagesWithTextForceState(*b, "SYNC", true);
    auto normal = b->imageForState(ControlState::Normal);
    ASSERT_TRUE(normal);
    // One image serves both states, so a press makes no visible change to the face.
    EXPECT_EQ(normal, b->imageForState(ControlState::Highlighted));
    auto p = orbel::test::pictureOf(*normal);
    EXPECT_TRUE(isOnBackground(p.at(1, 1)));
    EXPECT_GT(count(p, isRed), 20);
    DJStyle::applyDJStyleImagesWithTextForceState(*b, "SYNC", false);
    auto q = orbel::test::pictureOf(*b->imageForState(ControlState::Highlighted));
    EXPECT_TRUE(isOffBackground(q.at(1, 1)));
    EXPECT_EQ(count(q, isRed), 0);
}

TEST_F(DJStyleFaces, IconFacesShowTheIconOffAndItsRedSilhouetteOn) {
    // A green square inside a transparent border.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 10, 10, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    // 40 pixels at scale 2 make an icon of 20 x 20 points. The test drops its own reference right
    // after, so the image must keep the pixels alive by itself.
    auto icon = Image::withSurface(s, 2);
    cairo_surface_destroy(s);
    auto b = button(100, 37);
    DJStyle::applyDJStyleImagesWithImage(*b, icon);
    auto off = orbel::test::pictureOf(*b->imageForState(ControlState::Normal));
    auto on = orbel::test::pictureOf(*b->imageForState(ControlState::Highlighted));
    // Stretched over the widened middle (30, 21, 140, 32): the square's middle at the face's middle.
    auto const* offMid = off.at(100, 37);
    EXPECT_TRUE(offMid[1] > 240 && offMid[0] < 10) << "the icon's own green";
    EXPECT_TRUE(isRed(on.at(100, 37)));
    // Outside the square the backgrounds show: a silhouette, not a red box.
    EXPECT_TRUE(isOffBackground(off.at(35, 24)));
    // 35, 24 lies inside the icon's rectangle but outside the square, which stretches to x 65 to
    // 135 (from 30 + 140 / 4) and y 29 to 45. The next probe, 2, 2, lies outside the rectangle
    // altogether.
    EXPECT_TRUE(isOnBackground(on.at(35, 24)));
    EXPECT_TRUE(isOnBackground(on.at(2, 2)));
    auto red = RenderButtonStyled::makeRedImage(icon);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->size(), (Size{20, 20}));
    EXPECT_FALSE(RenderButtonStyled::makeRedImage(nullptr));
}

TEST_F(DJStyleFaces, NumberFacesPickBackgroundAndLookSeparately) {
    // The first flag picks the background and the second the look of the text: here a blue ground
    // with grey digits.
    auto face = DJStyle::imagesWithTextForNumbersSizedButtonStateTextState("128", {60, 37}, true, false);
    ASSERT_TRUE(face);
    auto p = orbel::test::pictureOf(*face);
    EXPECT_TRUE(isOnBackground(p.at(1, 1)));
    EXPECT_EQ(count(p, isRed), 0);
    EXPECT_GT(count(p, isGrey), 20);
    auto b = button(60, 37);
    DJStyle::applyDJStyleImagesWithTextForNumbersButtonStateTextState(*b, "128", false, true);
    EXPECT_EQ(b->imageForState(ControlState::Normal), b->imageForState(ControlState::Highlighted));
    EXPECT_TRUE(isOffBackground(orbel::test::pictureOf(*b->imageForState(ControlState::Normal)).at(1, 1)));
}

TEST_F(DJStyleFaces, NoBackgroundFileGivesNoFace) {
    // At scale 2 the on face needs this file; the 1x one still in the folder is not taken in its
    // place.
    std::filesystem::remove(res.path() / "images" / "Horiz_Buts_Clean_On@2x.png");
    auto b = button(100, 37);
    DJStyle::applyDJStyleImagesWithText(*b, "CUE");
    EXPECT_TRUE(b->imageForState(ControlState::Normal));
    EXPECT_EQ(b->imageForState(ControlState::Highlighted), b->imageForState(ControlState::Normal))
        << "no highlighted face of its own";
    EXPECT_FALSE(RenderButtonStyled::backgroundNamed("../Horiz_Buts_Clean_Off.png"));
}

class DJStyleGLImage : public orbel::test::GLWidgetTest {};

TEST_F(DJStyleGLImage, TextFacesBecomeTheControlsTwoTextures) {
    if (!haveGl())
        GTEST_SKIP() << "no GL";
    // This fixture does not derive from DJStyleFaces, so the backgrounds must be written here,
    // before the faces are made.
    writeBackgrounds(res);
    load(R"(<object class="UXGLView" frame="0 0 200 100">
              <object class="UXGLImage" frame="10 10 100 37" tag="1"/>
            </object>)");
    auto image = tagged<UXGLImage>(1);
    DJStyle::applyDJStyleImagesWithText(*image, "LOW PASS");
    ASSERT_TRUE(image->normalTexture() && image->hilightedTexture());
    EXPECT_NE(image->normalTexture(), image->hilightedTexture());
    // The image starts at 10, 10, so this is one point inside its corner, clear of the text. A
    // value of 1 then brings up the on face's blue.
    EXPECT_TRUE(orbel::test::near(atPoint(frame(), 11, 11), {51, 51, 51}));
    image->setValue(1);
    EXPECT_TRUE(orbel::test::near(atPoint(frame(), 11, 11), {0, 0, 153}));
}

}  // namespace
