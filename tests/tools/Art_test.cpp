// The art tool: the same bytes on every run, the sizes each kind promises,
// masks without alpha, and manifests it refuses.
#include "Art.h"

#include "support/TempFolder.h"
#include "widgets/styled/DJStyleTables.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using orbel::art::drawAll;
using orbel::art::parseManifest;
using orbel::art::readManifest;

// Reads in binary mode so that no byte is translated, which the comparison of whole files depends
// on.
std::string bytesOf(std::filesystem::path const& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct PixelSize {
    int w, h;
    friend bool operator==(PixelSize, PixelSize) = default;
};
// Cairo returns an error surface, not null, when the file can't be read, and that surface reports
// 0 x 0. A missing picture therefore shows up as a size mismatch in the caller.
PixelSize sizeOf(std::filesystem::path const& file) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    PixelSize p{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    cairo_surface_destroy(s);
    return p;
}

// The generic kinds later screens use, beside the project's own pictures.
constexpr char const* kGeneric = R"(
Knob     knob    32x32   frames=16 columns=4 sample=Knob_Frame   # strip 4 x 4
Meter    meter   200x20  segments=20 sample=Meter_Segment
Level    level   20x120  steps=6 sample=Level_Step
Fader    fader   40x20
Cursor   cursor  12x30
Play     button  44x44   on=Play_On glyph=play
)";

// Draws the project's manifest and the generic kinds together into two separate folders. The lists
// of written names are compared first, so the loop over the first list covers the second as well.
TEST(ArtTool, TwoRunsWriteTheSameBytes) {
    auto entries = readManifest(ORBEL_ART_MANIFEST);
    auto generic = parseManifest(kGeneric);
    entries.insert(entries.end(), generic.begin(), generic.end());
    orbel::test::TempFolder a("art-a"), b("art-b");
    auto first = drawAll(entries, a.path()), second = drawAll(entries, b.path());
    ASSERT_EQ(first, second);
    // Without a lower bound, an empty or nearly empty result would pass the loop below unnoticed.
    ASSERT_GT(first.size(), 40u);
    for (auto const& leaf : first)
        EXPECT_EQ(bytesOf(a / leaf), bytesOf(b / leaf)) << leaf;
}

TEST(ArtTool, EachKindHasItsSizesAtBothScales) {
    orbel::test::TempFolder out("art");
    auto entries = readManifest(ORBEL_ART_MANIFEST);
    auto generic = parseManifest(kGeneric);
    entries.insert(entries.end(), generic.begin(), generic.end());
    drawAll(entries, out.path());
    // Both sizes are written out because the larger is not always twice the smaller: 77 x 37 goes
    // with 155 x 74. Strips and parts follow from the manifest: 16 knob frames in 4 columns of 32
    // make 128 x 128, 200 / 20 gives a meter segment 10 wide, and 120 / 6 gives a level step 20
    // high.
    struct Case {
        char const* name;
        PixelSize one, two;
    } const cases[] = {
        {"Horiz_Buts_Clean_Off", {77, 37}, {155, 74}},
        {"Horiz_Buts_Clean_On", {77, 37}, {155, 74}},
        {"Com_DeckVinyl", {199, 199}, {398, 398}},
        {"Com_DeckDigital_Holes", {199, 199}, {398, 398}},
        {"Com_VinylDeckBullets", {199, 199}, {398, 398}},
        {"Com_DigitalDeckBullets", {199, 199}, {398, 398}},
        {"Com_DeckArmRight", {99, 156}, {198, 312}},
        {"Com_RedDot", {7, 7}, {14, 14}},
        {"Com_BlueDot", {7, 7}, {14, 14}},
        {"Com_GreenDot", {7, 7}, {14, 14}},
        {"Com_YellowDot", {7, 7}, {14, 14}},
        {"Com_VinylPin", {14, 14}, {28, 28}},
        {"Horiz_ArtworkMask", {63, 63}, {126, 126}},
        {"Horiz_ArtworkFullMask", {176, 176}, {352, 352}},
        {"Knob", {128, 128}, {256, 256}},
        {"Knob_Frame", {32, 32}, {64, 64}},
        {"Meter", {200, 20}, {400, 40}},
        {"Meter_Segment", {10, 20}, {20, 40}},
        {"Level", {20, 120}, {40, 240}},
        {"Level_Step", {20, 20}, {40, 40}},
        {"Fader", {40, 20}, {80, 40}},
        {"Cursor", {12, 30}, {24, 60}},
        {"Play", {44, 44}, {88, 88}},
        {"Play_On", {44, 44}, {88, 88}},
        {"Horiz_DeckBackVinyl", {206, 206}, {412, 412}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(sizeOf(out / (std::string(c.name) + ".png")), c.one) << c.name;
        EXPECT_EQ(sizeOf(out / (std::string(c.name) + "@2x.png")), c.two) << c.name;
    }
    // The styled backgrounds are the table's sizes.
    EXPECT_EQ(sizeOf(out / DJStyleTables::kDouble.onFile),
              (PixelSize{DJStyleTables::kDouble.width, DJStyleTables::kDouble.height}));
    // Two faces of a button differ.
    EXPECT_NE(bytesOf(out / "Play.png"), bytesOf(out / "Play_On.png"));
}

TEST(ArtTool, MasksAreGreyWithoutAlphaBlackDiscsOnWhite) {
    orbel::test::TempFolder out("art");
    drawAll(parseManifest("M mask 63x63\n"), out.path());
    for (char const* leaf : {"M.png", "M@2x.png"}) {
        auto bytes = bytesOf(out / leaf);
        ASSERT_GT(bytes.size(), 26u);
        // In a PNG the colour type is byte 25: 8 bytes of signature, 8 of chunk length and name, 8
        // of width and height, then 1 of bit depth come before it.
        EXPECT_EQ(bytes[25], 2) << leaf << ": colour type RGB, no alpha";
        cairo_surface_t* s = cairo_image_surface_create_from_png((out / leaf).c_str());
        auto const* d = cairo_image_surface_get_data(s);
        int const stride = cairo_image_surface_get_stride(s), w = cairo_image_surface_get_width(s);
        // Rows are stride bytes apart, which may be more than 4 x width. Each pixel is a
        // native-endian 32-bit word whose top byte carries no colour here, so it is masked off;
        // the grey check below relies on that when it takes v >> 16 as red alone.
        auto px = [&](int x, int y) {
            return *reinterpret_cast<std::uint32_t const*>(d + y * stride + 4 * x) & 0xffffff;
        };
        EXPECT_EQ(px(w / 2, w / 2), 0u);
        EXPECT_EQ(px(0, 0), 0xffffffu);
        // Goes along the row a third of the way down, row 21 of 63 at the smaller scale, so that
        // shades between black and white at the edge of the disc have to be grey too.
        for (int x = 0; x < w; ++x) {
            auto v = px(x, w / 3);
            EXPECT_TRUE((v & 0xff) == ((v >> 8) & 0xff) && (v & 0xff) == (v >> 16)) << "grey at " << x;
        }
        // The pixel pointer belongs to the surface, so this has to come after the last use of px.
        cairo_surface_destroy(s);
    }
}

TEST(ArtTool, RefusesBadManifests) {
    orbel::test::TempFolder out("art");
    for (char const* bad : {
             "A wobble 10x10\n",                                   // no such kind
             "A knob 32x32 frames=10 columns=4 sample=A_Frame\n",  // rows not whole
             "A knob 32x32 frames=16 columns=4\n",                 // no sample
             "A meter 205x20 segments=20 sample=S\n",              // no whole segments
             "A dot 7x7\n",                                        // no colour
             "A platter\n",                                        // no size
             "A platter 0x10\n",                                   // empty
             "../A pin 14x14\n",                                   // not a leaf
             "A button 44x44 on=B glyph=star\n",                   // no such glyph
         })
        EXPECT_THROW(drawAll(parseManifest(bad), out.path()), std::exception) << bad;
}

}  // namespace
