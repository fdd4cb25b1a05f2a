// The effect XY pad on the real deck model: the puck's touches, LATCH,
// FILTER, the third-parameter cycle with tilt, the labels, the grid, and the
// landscape chooser.
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UiTestSupport.h"
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/effects/LandscapePanelEffect.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/support/ScreenRig.h"
#include "screens/support/OverlayResources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Touches the effect pad and its buttons and checks what arrives in the real deck model, then
// changes the deck and checks what the pad shows. EffectPad binds one panel to track A and counts
// the reports made to its delegate. A change made on the deck side is followed by effectChanged or
// updatedXY, which make the panel read the deck again. FxChooser adds the landscape effect menu to
// the same deck and pad, so that a choice in the menu can be followed through both.
struct Told : PortraitPanelEffectDelegate {
    void onPortraitPanelEffectLatchChanged() override { ++count; }
    int count = 0;
};

// Button faces are in capitals while the model's list may not be. The cast is needed because
// toupper is undefined for a negative char.
std::string upper(std::string s) {
    for (auto& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class EffectPad : public ::testing::Test {
protected:
    // The classes are registered before the panel is made, since its layout needs them. The
    // delegate is set last, so reports made while the deck is being bound are not counted.
    void SetUp() override {
        registerDeckPanelsLayoutClasses();
        deck = rig.model.engine->trackA();
        panel = std::make_shared<PortraitPanelEffect>();
        panel->view()->setFrame({54, 209, 213, 211});
        rig.window->addSubview(panel->view());
        panel->setEngineTrack(deck);
        panel->setDelegate(&told);
    }
    // The view the puck moves in. Touch points in these tests and the puck's centre are both in
    // its coordinates, so they can be compared directly.
    View& area() { return *panel->ball()->superview(); }
    Point puck() { return panel->ball()->center(); }
    // The deck is changed first, because effectChanged takes no effect number and the panel reads
    // the selection from the deck.
    void choose(int effect) {
        deck->setEffectSelected(effect);
        panel->effectChanged();
    }
    void tap(View& v) {
        Point const c{v.bounds().width() / 2, v.bounds().height() / 2};
        rig.down(v, c);
        rig.up(v, c);
    }

    screen_test::ScreenRig rig;
    std::shared_ptr<AppEngineDeck> deck;
    std::shared_ptr<PortraitPanelEffect> panel;
    Told told;
};

TEST_F(EffectPad, ReleaseOutsideSendsTheEdgeValuesThenSwitchesOffUnlessLatched) {
    for (bool latched : {false, true}) {
        SCOPED_TRACE(latched ? "latched" : "not latched");
        if (latched)
            tap(*panel->latch());
        ASSERT_EQ(deck->effectLatchOn(), latched);
        int const before = told.count;
        Size const s = area().bounds().size;  // 190 x 160

        // X grows to the right and Y grows upwards: 47.5 of 190 gives 0.25, and 40 of 160 from the
        // top gives 1 - 0.25 = 0.75.
        rig.down(area(), {s.width / 4, s.height / 4});
        EXPECT_TRUE(deck->effectEnabled());
        EXPECT_FLOAT_EQ(deck->effectParameterX(), 0.25f);
        EXPECT_FLOAT_EQ(deck->effectParameterY(), 0.75f);
        // Beyond the left and bottom edges both values are held at 0 rather than going negative.
        rig.move(area(), {-40, s.height + 90});
        EXPECT_EQ(deck->effectParameterX(), 0.0f);
        EXPECT_EQ(deck->effectParameterY(), 0.0f);
        // The release point counts as a last move. It is held to the area, so 250, -25 becomes
        // 190, 0 and both values end at exactly 1.
        rig.up(area(), {s.width + 60, -25});
        EXPECT_EQ(deck->effectParameterX(), 1.0f);
        EXPECT_EQ(deck->effectParameterY(), 1.0f);
        EXPECT_EQ(puck().x, s.width);
        EXPECT_EQ(puck().y, 0);
        EXPECT_EQ(deck->effectEnabled(), latched);
        // The whole gesture makes two reports, with LATCH as without it, although the latched
        // release leaves the effect on.
        EXPECT_EQ(told.count, before + 2);
    }
    // LATCH off without a finger on the puck switches the effect off.
    tap(*panel->latch());
    EXPECT_FALSE(deck->effectLatchOn());
    EXPECT_FALSE(deck->effectEnabled());
}

TEST_F(EffectPad, ACancelSwitchesOffWithoutAMove) {
    rig.down(area(), {40, 30});
    rig.move(area(), {100, 120});
    // A cancel brings no point of its own, so the puck and the values stay at the last move, 100,
    // 120. It still ends the touch and, with LATCH off, the effect.
    rig.cancel();
    EXPECT_FALSE(deck->effectEnabled());
    EXPECT_FALSE(panel->ball()->isTouching());
    EXPECT_EQ(puck().x, 100);
    EXPECT_EQ(puck().y, 120);
    EXPECT_FLOAT_EQ(deck->effectParameterX(), 100.0f / 190);
}

TEST_F(EffectPad, UpdatedXYLeavesAHeldPuckWhereTheFingerIs) {
    rig.down(area(), {95, 80});
    // A change from the model must not pull the puck from under the finger, so updatedXY leaves it
    // alone while it is held.
    deck->setEffectParameterXAndY(0.1f, 0.9f);
    panel->updatedXY();
    EXPECT_EQ(puck().x, 95);
    EXPECT_EQ(puck().y, 80);
    rig.up(area(), {95, 80});
    // The release wrote its own position, 0.5 and 0.5, into the deck, so the values are set again.
    // Now the puck follows: 0.1 * 190 = 19 across and (1 - 0.9) * 160 = 16 down.
    deck->setEffectParameterXAndY(0.1f, 0.9f);
    panel->updatedXY();
    EXPECT_FLOAT_EQ(puck().x, 19);
    EXPECT_FLOAT_EQ(puck().y, 16);
}

TEST_F(EffectPad, APadAreaOfNoSizeGivesZero) {
    rig.down(area(), {95, 80});
    // Shrunk with the finger already down, because a press would not land on a view of no size. A
    // plain division by the width or height would now give infinity or NaN.
    area().setFrame({area().frame().x(), area().frame().y(), 0, 0});
    rig.move(area(), {10, 10});
    EXPECT_EQ(deck->effectParameterX(), 0.0f);
    // Y is 0 here too: turning a zero share over would have given 1.
    EXPECT_EQ(deck->effectParameterY(), 0.0f);
    rig.up(area(), {30, 30});
    EXPECT_EQ(deck->effectParameterX(), 0.0f);
    EXPECT_EQ(deck->effectParameterY(), 0.0f);
    EXPECT_EQ(puck().x, 0);
    EXPECT_EQ(puck().y, 0);
}

TEST_F(EffectPad, EveryRefreshTurnsFilterOffAndTheFilterEffectsCannotChainIt) {
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Starts from an effect that can chain the filter. The refresh also turns FILTER off, so
        // the tap that follows is sure to turn it on.
        choose(3);
        tap(*panel->chainedFilter());
        ASSERT_TRUE(deck->effectFilterOn());
        choose(i);
        EXPECT_EQ(panel->chainedFilter()->value(), 0);
        EXPECT_FALSE(deck->effectFilterOn());
        // Effects 0 to 2 are the pass filters themselves, so the button is disabled for them and
        // enabled from DELAY on.
        EXPECT_EQ(panel->chainedFilter()->isEnabled(), i > 2);
    }
    tap(*panel->chainedFilter());
    ASSERT_TRUE(deck->effectFilterOn());
    // Binding the same deck again is a refresh as well, so it turns the filter off like a change
    // of effect does.
    panel->setEngineTrack(deck);
    EXPECT_FALSE(deck->effectFilterOn());
}

TEST_F(EffectPad, AxisLabelsAndTheThirdButtonCycleEachEffectsList) {
    struct Case {
        int effect;
        char const *x, *y;
        int values;  // the cycle's length: a one-entry list toggles 0/1
    };
    Case const cases[] = {{0, "FREQUENCY", "RESONANCE", 3}, {1, "FREQUENCY", "RESONANCE", 3},
                          {2, "FREQUENCY", "RESONANCE", 3}, {3, "TIME", "FEEDBACK", 3},
                          {4, "LENGTH", "DEPTH", 5},        {5, "INT", "SPEED", 2},
                          {6, "TIME", "RESONANCE", 13},     {7, "RELEASE", "THRESHOLD", 3},
                          {8, "DRIVE", "CUTOFF", 2},        {9, "TIME", "DRYWET", 2},
                          {10, "SPEED", "DEPTH", 2},        {11, "BIT", "RATE", 2}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.effect);
        choose(c.effect);
        EXPECT_EQ(panel->axisLabelX()->text(), c.x);
        EXPECT_EQ(panel->axisLabelY()->text(), c.y);
        EXPECT_EQ(panel->thirdParamsCount(), c.values);
        auto const list = AppEngine::getEffectThirdParamList(c.effect);
        // Read rather than taken as 0, so the expected values count from wherever the effect's
        // mode stands.
        int const start = deck->effectParameterMode();
        // AUTO WAH's TILT has a test of its own.
        for (int k = 1; k <= (c.effect == 10 ? 0 : c.values); ++k) {
            tap(*panel->thirdParam());
            // The cycle wraps at its length: with five values and a start of 2, the third press
            // gives (2 + 3) % 5 = 0.
            int const expected = (start + k) % c.values;
            EXPECT_EQ(deck->effectParameterMode(), expected) << "press " << k;
            // A one-entry list has two states but one text, so index 0 serves for both; mode 1
            // would read past its end.
            EXPECT_EQ(panel->thirdLabel(), upper(list[std::size_t(list.size() == 1 ? 0 : expected)]));
        }
        EXPECT_EQ(deck->effectParameterMode(), start) << "a whole cycle";
    }
    // A quarter turn to the left, for a label that runs up the side. It must still be there after
    // the texts have been changed for all twelve effects.
    EXPECT_EQ(panel->axisLabelY()->transform(), AffineTransform::rotation(-1.5707964f));
}

TEST_F(EffectPad, TiltTurnsLatchAndTheEffectOnAndBackToZeroLeavesLatchOn) {
    choose(10);
    ASSERT_EQ(deck->effectParameterMode(), 0);
    ASSERT_FALSE(deck->effectEnabled());
    // With tilt there is no finger on the puck to keep the effect on, so the press turns LATCH on
    // and the effect with it, and the deck asks for the accelerometer.
    tap(*panel->thirdParam());
    EXPECT_EQ(panel->thirdLabel(), "TILT");
    EXPECT_EQ(deck->effectParameterMode(), 1);
    EXPECT_EQ(panel->latch()->value(), 1);
    EXPECT_TRUE(deck->effectLatchOn());
    EXPECT_TRUE(deck->effectEnabled());
    EXPECT_TRUE(deck->needsAccelerometer());
    EXPECT_GE(told.count, 1);
    // Going back to mode 0 gives up the accelerometer but does not undo the LATCH that tilt turned
    // on.
    tap(*panel->thirdParam());
    EXPECT_EQ(deck->effectParameterMode(), 0);
    EXPECT_FALSE(deck->needsAccelerometer());
    EXPECT_EQ(panel->latch()->value(), 1);
    EXPECT_TRUE(deck->effectLatchOn());
}

TEST_F(EffectPad, ThePuckShowsWhetherTheEffectIsOn) {
    auto const off = Image::named("Horiz_FX_PositionMarkerOff"), on = Image::named("Horiz_FX_PositionMarker");
    // The checks below compare image pointers, so two missing pictures would be equal and prove
    // nothing.
    ASSERT_TRUE(on && off);
    EXPECT_EQ(panel->ball()->imageForState(ControlState::Normal), off);
    rig.down(area(), {20, 20});
    EXPECT_EQ(panel->ball()->imageForState(ControlState::Normal), on);
    rig.up(area(), {20, 20});
    EXPECT_EQ(panel->ball()->imageForState(ControlState::Normal), off);
}

// The grid shows the masked view's colour only where the mask is dark.
TEST_F(EffectPad, TheGridIsTheMaskedViewsColourWhereTheMaskIsDark) {
    // The landscape panel is loaded without a deck: the grid comes from the layout and the mask
    // alone.
    for (auto p : {panel, std::shared_ptr<PortraitPanelEffect>(std::make_shared<LandscapePanelEffect>())}) {
        ASSERT_TRUE(p->view() && p->ballMaskLayer() && !p->ballMaskLayer()->subviews().empty());
        auto grid = std::dynamic_pointer_cast<ImageView>(p->ballMaskLayer()->subviews().front());
        ASSERT_TRUE(grid && grid->image());
        auto const mask = Image::named(p == panel ? "Vert_FX_Grid_Mask" : "Horiz_FX_Grid_Mask");
        ASSERT_TRUE(mask);
        // The frame has the mask's own size, so the grid is shown unscaled.
        EXPECT_EQ(grid->frame().size, mask->size());
        auto const pic = orbel::test::pictureOf(*grid->image());
        auto const* line = pic.at(0, pic.height / 2);     // the frame's left line
        auto const* cell = pic.at(pic.width / 16, pic.height / 16);  // inside the first cell
        // Byte 3 of a pixel is its alpha. The frame line must be nearly opaque and red, and the
        // inside of a cell nearly clear.
        EXPECT_GT(line[3], 200);
        EXPECT_GT(line[0], line[1] + 60) << "red";
        EXPECT_LT(cell[3], 30);
    }
}

// A toggle with its own picture shows that picture, not the previous
// effect's face; without one, the text face.
TEST(EffectPadFaces, AOneEntryListWithItsOwnPictureShowsIt) {
    screen_test::ScreenRig rig;
    // The replacement picture has to be in place before a panel asks for that name.
    screen_test::OverlayResources resources;
    // A plain green that nothing else on the button shows, so its share in the probe tells whether
    // this picture is there.
    resources.flat("Fuzz_BOOST", 48, 16, 0, 1, 0);
    registerDeckPanelsLayoutClasses();
    auto deck = rig.model.engine->trackA();
    auto panel = std::make_shared<PortraitPanelEffect>();
    panel->view()->setFrame({54, 209, 213, 211});
    rig.window->addSubview(panel->view());
    panel->setEngineTrack(deck);
    // Passing nullptr converts to window coordinates, which is what probe expects for the drawn
    // frame.
    Rect const button = panel->thirdParam()->convertRectToView(panel->thirdParam()->bounds(), nullptr);

    // A picture face comes first on purpose, so that a face left over from it would be noticed at
    // the next effect.
    deck->setEffectSelected(4);  // STUTTER, a picture face
    panel->effectChanged();
    deck->setEffectSelected(8);  // FUZZY, with its picture
    panel->effectChanged();
    rig.frame();
    EXPECT_GT(rig.probe(button, {0, 255, 0}, 40), 0.05);
    // After a picture the text face must clear it completely, so the last probe allows no green at
    // all.
    deck->setEffectSelected(11);  // CRUSH, no picture: text
    panel->effectChanged();
    rig.frame();
    EXPECT_EQ(rig.probe(button, {0, 255, 0}, 40), 0.0);
}

class FxChooser : public EffectPad {
protected:
    void SetUp() override {
        // The base comes first, because the menu is bound to the deck and the pad that it makes.
        EffectPad::SetUp();
        menu = std::make_shared<LandscapeMenuFx>();
        menu->view()->setFrame({0, 60, 74, 200});
        rig.window->addSubview(menu->view());
        menu->setEngineTrack(deck);
        menu->setEffectEditor(panel);
    }
    // How many screen refreshes go by for one drawn frame: 1 is the full rate, 2 is half of it.
    int interval() { return rig.model.rig.mainController->displayLinkInterval(); }
    std::shared_ptr<LandscapeMenuFx> menu;
};

TEST_F(FxChooser, AChoiceSetsTheDecksEffectAndRefreshesThePad) {
    auto const& captions = LandscapeMenuFx::effectCaptions();
    // The order matters, not just the words: a caption's place is the effect number that its
    // button's tag sends to the deck.
    EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.end()),
              (std::vector<std::string>{"LOW PASS", "BAND PASS", "HIGH PASS", "DELAY", "STUTTER", "PHAZER",
                                        "FLANGER", "COMP", "FUZZY", "REVERB", "AUTO WAH", "CRUSH"}));
    auto const& buttons = menu->fxContents()->subviews();
    ASSERT_EQ(buttons.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(buttons[std::size_t(i)]->tag(), i);
        // Buttons are 47 high but 38 apart, so neighbours overlap by 9 points. Button 3 starts at
        // 38 * 3 - 2 = 112.
        EXPECT_EQ(buttons[std::size_t(i)]->frame(), (Rect{-2, 38.0f * float(i) - 2, 74, 47}));
    }
    // No effectChanged is called here: the menu has to refresh the pad itself, which the TIME
    // label shows.
    tap(*buttons[3]);
    EXPECT_EQ(deck->effectSelected(), 3);
    EXPECT_EQ(panel->axisLabelX()->text(), "TIME");
    deck->setEffectSelected(9);
    menu->updateCurrentEffect();
    // Asked of the first button, but the answer is the tag of whichever button in the group is
    // lit.
    EXPECT_EQ(menu->effectSelect0()->getFamilyTagOn(), 9);
}

TEST_F(FxChooser, ADragWithoutDecelerationKeepsTheSlowFrameInterval) {
    // Points of the menu's view, which stays put while the column scrolls.
    auto& at = *menu->view();
    rig.down(at, {35, 150});
    for (float y = 145; y >= 100; y -= 5) {
        rig.step(0.1);
        rig.move(at, {35, y});
    }
    EXPECT_EQ(interval(), 2);
    EXPECT_GT(menu->fxScroller()->contentOffset().y, 30);
    // Holding still for half a second takes the speed out of the drag, so the release starts no
    // deceleration.
    rig.step(0.5);
    rig.up(at, {35, 100});
    for (int k = 0; k < 40; ++k)
        rig.step(0.05);
    EXPECT_EQ(interval(), 2) << "no deceleration: still slow";

    rig.down(at, {35, 150});
    rig.step(0.01);
    // A flick: 60 points in two hundredths of a second, released at once, so the column runs on.
    rig.move(at, {35, 120});
    rig.step(0.01);
    rig.move(at, {35, 90});
    rig.up(at, {35, 90});
    EXPECT_TRUE(menu->fxScroller()->isDecelerating());
    // Bounded at 200 steps, ten seconds, so a rate that is not put back fails the check instead of
    // hanging the test.
    for (int k = 0; k < 200 && interval() != 1; ++k)
        rig.step(0.05);
    EXPECT_EQ(interval(), 1) << "the flick's deceleration ended";
}

}  // namespace
