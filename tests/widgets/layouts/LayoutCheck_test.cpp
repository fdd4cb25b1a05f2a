// Every layout file of the project gives its controls images they can use;
// the check itself catches what the controls cannot work with.
#include "widgets/support/LayoutCheck.h"

#include "platform/ui/UiTestSupport.h"
#include "widgets/styled/DJStyleTables.h"

#include <gtest/gtest.h>

namespace {

using orbel::test::LayoutCheck;

std::filesystem::path const kBuild = ORBEL_BUILD_RESOURCES_DIR;
std::filesystem::path const kSource = ORBEL_SOURCE_RESOURCES_DIR;

TEST(LayoutCheck, EveryProjectLayoutFilePasses) {
    LayoutCheck check({kBuild / "images", kBuild, kSource / "images", kSource});
    std::error_code ec;
    int files = 0;
    // If the folder cannot be opened, this form yields an end iterator instead of throwing: the
    // loop does not run and the printed count is 0.
    for (auto const& entry : std::filesystem::directory_iterator(kSource / "layouts", ec)) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        // The failures are non-fatal, so one run reports each problem of each file instead of
        // stopping at the first.
        for (auto const& problem : check.checkFile(entry.path()))
            ADD_FAILURE() << problem;
    }
    std::cout << files << " layout files checked\n";
}

TEST(LayoutCheck, StyledBackgroundsHoldTheirInnerRectangles) {
    // The off and on pictures of a style share one width, height and inner rectangle, so both
    // files are measured against the same numbers.
    for (auto const* b : {&DJStyleTables::kSingle, &DJStyleTables::kDouble})
        for (char const* file : {b->offFile, b->onFile}) {
            auto image = platform::ui::Image::withContentsOfFile(kBuild / "images" / file);
            ASSERT_TRUE(image) << file;
            EXPECT_EQ(image->pixelWidth(), b->width) << file;
            EXPECT_EQ(image->pixelHeight(), b->height) << file;
            EXPECT_GT(b->inner.x, 0);
            EXPECT_GT(b->inner.y, 0);
            // What is left beyond the inner rectangle must be more than zero: with width 100, x 10
            // and inner width 90 the margin is 0 and the check fails.
            EXPECT_GT(b->width - (b->inner.x + b->inner.width), 0) << file << ": a right margin";
            EXPECT_GT(b->height - (b->inner.y + b->inner.height), 0) << file << ": a bottom margin";
        }
}

class LayoutCheckCatches : public ::testing::Test {
protected:
    void SetUp() override {
        for (int scale : {1, 2}) {
            // Each picture made in this loop exists twice, as a plain file and as @2x with doubled
            // sides: Strip is 128 x 64 and Strip@2x 256 x 128.
            auto at = [&](char const* name) { return std::string(name) + (scale == 2 ? "@2x.png" : ".png"); };
            res.png(at("Frame"), 32 * scale, 32 * scale, 1, 0, 0);
            res.png(at("Strip"), 128 * scale, 64 * scale, 0, 1, 0);
            // Strip holds 4 x 2 frames of 32 x 32. Odd is 100 wide, and 100 / 32 = 3.125 leaves a
            // part frame.
            res.png(at("Odd"), 100 * scale, 64 * scale, 0, 1, 0);
            res.png(at("Knob"), 40 * scale, 40 * scale, 0, 0, 1);
            res.png(at("Cursor"), 20 * scale, 40 * scale, 1, 1, 0);
            // Lit and LitCopy have the same pixels under different names, so a check that compared
            // names alone would miss a switch whose two faces look alike.
            res.png(at("Lit"), 32 * scale, 32 * scale, 0, 1, 1);
            res.png(at("LitCopy"), 32 * scale, 32 * scale, 0, 1, 1);
        }
        res.png("OnlyOne.png", 32, 32, 1, 0, 1);
    }
    // The controls sit in a 320 x 480 view, and only the temporary images folder is searched, so a
    // name not written by SetUp counts as missing.
    std::vector<orbel::test::LayoutProblem> check(std::string const& objects) {
        return LayoutCheck({res.path() / "images"})
            .checkText("<layout><object class=\"View\" frame=\"0 0 320 480\">" + objects + "</object></layout>",
                       "t.xml");
    }
    orbel::test::TestResources res;
};

TEST_F(LayoutCheckCatches, GoodControlsPass) {
    // The fader's 40 x 40 knob has 160 to travel in a height of 200, and the 20 wide cursor has
    // 180 in a width of 200. The UXGLKnob may be larger than its 32 x 32 frame picture, while the
    // UXKnob matches it.
    auto problems = check(R"(
      <object class="UXGLKnob" frame="0 0 64 64"><image state="0" name="Frame"/><image state="1" name="Strip"/></object>
      <object class="UXKnob" frame="0 0 32 32"><image state="0" name="Frame"/><image state="1" name="Strip"/></object>
      <object class="UXGLFader" frame="0 0 40 200"><image state="0" name="Knob"/></object>
      <object class="UXLevelCursor" frame="0 0 200 40"><image state="0" name="Cursor"/></object>
      <object class="UXLevel" frame="0 0 128 64"><image state="0" name="Frame"/><image state="1" name="Strip"/></object>
      <object class="UXGLMeter" frame="0 0 130 64"><image state="0" name="Strip"/><image state="1" name="Frame"/></object>
      <object class="UXGLSwitch" frame="0 0 32 32"><image state="0" name="Frame"/><image state="1" name="Lit"/></object>
      <object class="UXGLImage" frame="0 0 32 32"><image state="0" name="Frame"/></object>)");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems.size())
                                  << " problems, first: " << (problems.empty() ? "" : problems[0].message);
}

TEST_F(LayoutCheckCatches, WhatTheControlsCannotWorkWith) {
    // Each case breaks a rule that the passing controls keep. The fader's height of 40 equals its
    // knob, so the travel is 0; the level is 100 x 32 while its strip is 128 x 64.
    struct Case {
        char const* what;
        char const* object;
    } const cases[] = {
        {"zero frame", R"(<object class="UXGLKnob" frame="0 0 64 64"><image state="1" name="Strip"/></object>)"},
        {"strip of part frames",
         R"(<object class="UXGLFilm" frame="0 0 32 32"><image state="0" name="Frame"/><image state="1" name="Odd"/></object>)"},
        {"strip is the frame",
         R"(<object class="UXKnob" frame="0 0 32 32"><image state="0" name="Frame"/><image state="1" name="Frame"/></object>)"},
        {"knob frame not the film's",
         R"(<object class="UXKnob" frame="0 0 50 50"><image state="0" name="Frame"/><image state="1" name="Strip"/></object>)"},
        {"fader without travel",
         R"(<object class="UXGLFader" frame="0 0 40 40"><image state="0" name="Knob"/></object>)"},
        {"cursor as large as the control",
         R"(<object class="UXLevelCursorVerticalBottom" frame="0 0 20 40"><image state="0" name="Cursor"/></object>)"},
        {"meter of part segments",
         R"(<object class="UXGLMeter" frame="0 0 130 64"><image state="0" name="Odd"/><image state="1" name="Frame"/></object>)"},
        {"level frame not the strip",
         R"(<object class="UXLevel" frame="0 0 100 32"><image state="0" name="Frame"/><image state="1" name="Strip"/></object>)"},
        {"switch lit like it is off",
         R"(<object class="UXSwitch" frame="0 0 32 32"><image state="0" name="Lit"/><image state="1" name="LitCopy"/></object>)"},
        {"button without a lit face",
         R"(<object class="UXGLButton" frame="0 0 32 32"><image state="0" name="Lit"/></object>)"},
        {"image without @2x",
         R"(<object class="UXGLImage" frame="0 0 32 32"><image state="0" name="OnlyOne"/></object>)"},
        {"image missing",
         R"(<object class="Button" frame="0 0 32 32"><background state="0" name="Nowhere"/></object>)"},
    };
    // Only the presence of a problem is tested, not its wording.
    for (auto const& c : cases)
        EXPECT_FALSE(check(c.object).empty()) << c.what;
}

}  // namespace
