/*
 * Checks what buttons and labels show, from the choice of look down to single pixels. A button
 * picks its image and title by control state, places the image by insets and alignment, and draws
 * into a backing surface that is redone only after a change. Layout is in points while the backing
 * is in pixels, so the tests that draw at scale 2 double their coordinates. Text is checked
 * through Pango, for the font really loaded and for measured sizes.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Makes an image of one opaque colour. The context is destroyed and the surface flushed so that
// the drawing is complete before the pixels are used.
std::shared_ptr<Image> flat(Size size, float scale, double r, double g, double b) {
    auto image = Image::blank(size, scale);
    cairo_t* cr = cairo_create(image->surface());
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return image;
}

// Reads a pixel as 0xAARRGGBB, so opaque red is 0xffff0000. Rows lie a stride apart, which may
// exceed width times four, hence the byte arithmetic before the cast. The coordinates are pixels
// and must lie inside the surface.
std::uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    auto const* row = cairo_image_surface_get_data(s) + std::size_t(y) * std::size_t(cairo_image_surface_get_stride(s));
    return reinterpret_cast<std::uint32_t const*>(row)[x];
}

TEST(Button, StateLooksFallBackToHighlightedSelectedThenNormal) {
    auto normal = flat({4, 4}, 1, 0, 0, 0), lit = flat({4, 4}, 1, 1, 1, 1), chosen = flat({4, 4}, 1, 0, 1, 0);
    Button b;
    b.setImage(normal, ControlState::Normal);
    b.setImage(chosen, ControlState::Selected);
    b.setTitle("off", ControlState::Normal);
    b.setTitle("on", ControlState::Highlighted);
    using namespace ControlState;
    EXPECT_EQ(b.imageForState(Highlighted), normal);
    // Nothing is set for the pair or for Highlighted alone, so Selected supplies the image. Once
    // Highlighted has its own, it wins over Selected.
    EXPECT_EQ(b.imageForState(Highlighted | Selected), chosen);
    EXPECT_EQ(b.imageForState(Disabled), normal);
    b.setImage(lit, Highlighted);
    EXPECT_EQ(b.imageForState(Highlighted | Selected), lit);
    b.setHighlighted(true);
    EXPECT_EQ(b.currentImage(), lit);
    EXPECT_EQ(b.currentTitle(), "on");
    // Null takes the entry away, so the lookup falls back to the normal image instead of showing
    // none.
    b.setImage(nullptr, Highlighted);
    EXPECT_EQ(b.currentImage(), normal);
    EXPECT_EQ(b.titleForState(Selected), "off");
}

TEST(Button, ContentInsetsMoveTheImageAndTheBackingShowsIt) {
    auto b = std::make_shared<Button>(Rect{0, 0, 100, 40});
    b->setImage(flat({20, 40}, 2, 1, 0, 0), ControlState::Normal);
    b->setBackgroundImage(flat({2, 2}, 1, 0, 0, 1), ControlState::Normal);
    // Centred: (100 - 20) / 2 = 40.
    EXPECT_EQ(b->imageRect(), (Rect{40, 0, 20, 40}));
    // The inset takes 30 from the left and leaves 70, so the centred image moves to 30 + (70 - 20)
    // / 2 = 55.
    b->setContentEdgeInsets({0, 30, 0, 0});
    EXPECT_EQ(b->imageRect(), (Rect{55, 0, 20, 40}));
    b->setContentHorizontalAlignment(ContentAlignment::Leading);
    EXPECT_EQ(b->imageRect(), (Rect{30, 0, 20, 40}));
    b->setContentHorizontalAlignment(ContentAlignment::Fill);
    EXPECT_EQ(b->imageRect(), (Rect{30, 0, 70, 40}));
    b->setContentHorizontalAlignment(ContentAlignment::Leading);
    ASSERT_TRUE(b->displayIfNeeded(2));
    cairo_surface_t* s = b->backing();
    EXPECT_EQ(cairo_image_surface_get_width(s), 200);
    // Pixel 80 is point 40, inside the image's span of 30 to 50. Point 10 below lies left of it,
    // where only the background reaches.
    EXPECT_EQ(pixelAt(s, 2 * 40, 40), 0xffff0000u);  // the image at its place
    EXPECT_EQ(pixelAt(s, 2 * 10, 40), 0xff0000ffu);  // the background stretched under it
    EXPECT_FALSE(b->displayIfNeeded(2));             // nothing changed: not redrawn
    b->setHighlighted(true);
    EXPECT_TRUE(b->displayIfNeeded(2));
}

TEST(Text, InterfaceFontsAreLiberationSans) {
    // The default font map belongs to Pango and is not released here, unlike the context, the
    // loaded fonts and the descriptions.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    for (auto const& font :
         {Font::named("Helvetica", 12), Font::boldSystemFontOfSize(12), Font::systemFontOfSize(12)}) {
        SCOPED_TRACE(font.family);
        PangoFontDescription* asked = text::describe(font);
        PangoFont* loaded = pango_font_map_load_font(map, context, asked);
        ASSERT_NE(loaded, nullptr);
        PangoFontDescription* got = pango_font_describe(loaded);
        EXPECT_STREQ(pango_font_description_get_family(got), "Liberation Sans");
        bool bold = pango_font_description_get_weight(got) >= PANGO_WEIGHT_BOLD;
        // The family name carries the weight, so only the font named "Helvetica-Bold" may load as
        // bold.
        EXPECT_EQ(bold, font.family == "Helvetica-Bold");
        pango_font_description_free(got);
        pango_font_description_free(asked);
        g_object_unref(loaded);
    }
    g_object_unref(context);
    Size one = text::measure("DECK", Font::boldSystemFontOfSize(20));
    Size two = text::measure("DECK DECK", Font::boldSystemFontOfSize(20));
    EXPECT_GT(one.width, 20);
    // The space between the words makes the pair wider than twice one word.
    EXPECT_GT(two.width, 2 * one.width);
    EXPECT_GT(text::measure("DECK DECK", Font::boldSystemFontOfSize(20), 60).height, one.height * 1.5f);  // wraps
}

TEST(Label, DrawsItsTextInTheBacking) {
    Label label(Rect{0, 0, 80, 20});
    label.setText("PLAY");
    label.setTextColor({1, 1, 1, 1});
    ASSERT_TRUE(label.displayIfNeeded(2));
    cairo_surface_t* s = label.backing();
    int lit = 0;
    // The label's 80 by 20 points become 160 by 40 pixels at scale 2. A pixel counts when its top
    // byte, the alpha, is above half, so faint glyph edges are left out.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            lit += (pixelAt(s, x, y) >> 24) > 128;
    EXPECT_GT(lit, 50);
    EXPECT_FALSE(label.isUserInteractionEnabled());
}

}  // namespace
