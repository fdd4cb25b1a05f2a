// Every deck panel and strip menu loads from its own layout file with all
// the outlets its code relies on.
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/effects/LandscapePanelEffect.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "screens/support/ScreenRig.h"

#include <gtest/gtest.h>

namespace {

// Loads the effect panels, the sampler panels and the strip menus, and checks that their outlets
// are bound and that their pads and tags are in order. SetUp registers the layout classes before a
// panel is made, because a layout names its classes and they must be known when it loads. A test
// asks for view() first and reads the outlets after it.
class DeckPanelsLoad : public ::testing::Test {
protected:
    void SetUp() override { registerDeckPanelsLayoutClasses(); }
    screen_test::ScreenRig rig;
};

TEST_F(DeckPanelsLoad, EffectPanelsHaveTheirOutlets) {
    // The braced list needs one element type, so the landscape panel is cast to its portrait base.
    // The nibName in the messages tells which of the two failed.
    for (auto panel : {std::make_shared<PortraitPanelEffect>(), std::shared_ptr<PortraitPanelEffect>(
                                                                    std::make_shared<LandscapePanelEffect>())}) {
        ASSERT_TRUE(panel->view()) << panel->nibName();
        EXPECT_TRUE(panel->ball() && panel->axisLabelX() && panel->axisLabelY() && panel->ballMaskLayer() &&
                    panel->thirdParam() && panel->chainedFilter() && panel->latch() && panel->valueDisplay())
            << panel->nibName();
        // thirdParam must send ValueChanged on every touch: a switch does.
        EXPECT_TRUE(std::dynamic_pointer_cast<UXSwitch>(panel->thirdParam())) << panel->nibName();
        EXPECT_TRUE(panel->valueDisplay()->isHidden());
        // The grid: the masked picture as the first subview of the masked view.
        ASSERT_FALSE(panel->ballMaskLayer()->subviews().empty()) << panel->nibName();
    }
}

TEST_F(DeckPanelsLoad, SamplerPanelsPlaceNinePads) {
    // Pad i stands in column i % 3 and row i / 3, at x = 69 * column + dx and y = dy * row + y0.
    // Portrait pad 5 is in column 2, row 1, so it stands at 139, 70; the landscape one is at 137,
    // 70.
    struct Case {
        std::shared_ptr<PortraitPanelSampler> panel;
        float dx, dy, y0;
    };
    for (auto const& c : {Case{std::make_shared<PortraitPanelSampler>(), 1, 70, 0},
                          Case{std::make_shared<LandscapePanelSampler>(), -1, 68, 2}}) {
        ASSERT_TRUE(c.panel->view());
        // Stops here on a wrong count, because the loop below indexes nine pads.
        ASSERT_EQ(c.panel->buttonsList().size(), 9u);
        for (int i = 0; i < 9; ++i) {
            auto const f = c.panel->buttonsList()[std::size_t(i)]->frame();
            EXPECT_EQ(f.x(), 69.0f * float(i % 3) + c.dx) << c.panel->nibName() << " pad " << i;
            EXPECT_EQ(f.y(), c.dy * float(i / 3) + c.y0) << c.panel->nibName() << " pad " << i;
            // Wider than the 69 point column step, so neighbours overlap by 3 points across. The
            // height of 75 overlaps the next row by 5 points in portrait and by 7 in landscape.
            EXPECT_EQ(f.width(), 72);
            EXPECT_EQ(f.height(), 75);
            // The reference is the pad's place in reading order, the same number as its place in
            // the list.
            EXPECT_EQ(c.panel->buttonsList()[std::size_t(i)]->reference(), i);
        }
    }
}

TEST_F(DeckPanelsLoad, StripMenusHaveTheirOutlets) {
    auto fx = std::make_shared<LandscapeMenuFx>();
    ASSERT_TRUE(fx->view());
    ASSERT_TRUE(fx->fxScroller() && fx->fxContents() && fx->effectSelect0());
    EXPECT_EQ(fx->fxContents()->subviews().size(), 12u);

    auto sampler = std::make_shared<LandscapeMenuSampler>();
    ASSERT_TRUE(sampler->view());
    EXPECT_TRUE(sampler->samplerBankSelect0() && sampler->samplerBankSelect1() && sampler->samplerBankSelect2() &&
                sampler->samplerBankSelect3() && sampler->samplerUtilsBrowser() && sampler->samplerUtilsEmpty() &&
                sampler->samplerUtilsLoop() && sampler->samplerUtilsRecord() && sampler->samplerMenuSwitch());
    // Outlets connected in the wrong order would pass the null checks above. The tags 0 to 3 show
    // that each name leads to its own bank.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ((std::array{sampler->samplerBankSelect0(), sampler->samplerBankSelect1(),
                              sampler->samplerBankSelect2(), sampler->samplerBankSelect3()})[std::size_t(k)]
                      ->tag(),
                  k);
}

}  // namespace
