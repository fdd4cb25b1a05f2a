// The landscape strip menus on the real model, touched through the window:
// cues, the pitch slider and tempo bend, the loop lengths and their
// scrolling, and seeking on the turned waveform.
#include "screens/landscape/LandscapeSupport.h"

#include "model/songs/DJSong.h"
#include "model/songs/DJSongCue.h"
#include "audio/engine/DspEngineDeck.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "screens/landscape/LandscapeMenuCue.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeMenuWave.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "platform/ui/Label.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/knobs/UXLevelCursor.h"

#include <gtest/gtest.h>

using landscape_test::LandscapeRig;
namespace Event = platform::ui::ControlEvent;

namespace {

// Opens the strip menus over a deck with a demo song loaded and checks that touches in them reach
// the deck and that their buttons follow it. Cues, loops and seeking need a song, so the
// constructor loads one before it enables the views that depend on it. A test then makes its menu
// visible with show and touches it through the window. Where something happens over time, such as
// a bend or a scroll, the test moves the engine's or the rig's time on by hand.
struct MenuRig : LandscapeRig {
    MenuRig() {
        EXPECT_TRUE(loadDemo(deckA()));
        trackA().enableDocumentViews();
    }
    // A hidden view takes no touches, so a menu has to be shown before it is tapped.
    template <class M>
    M& show(std::shared_ptr<M> const& menu) {
        menu->view()->setHidden(false);
        return *menu;
    }
    // Read from the audio engine itself, so a jump counts once it has got there. The value is a
    // share of the song, from 0 to 1.
    float position() const { return float(deckA().engineDeck()->GetPosition()); }
};

TEST(LandscapeMenuCue, StoresJumpsAndDeletesThenLeavesDeleteModeByItself) {
    MenuRig s;
    auto& cue = s.show(s.trackA().cueMenuController());
    AppEngineDeck& d = s.deckA();
    // A tap on an empty cue stores the current position; later taps on the same button jump to it.
    s.tap(*cue.cueSelect(0), s.centre(*cue.cueSelect(0)));
    ASSERT_TRUE(d.isCueReady(0));
    EXPECT_EQ(cue.cueSelect(0)->imageForState(platform::ui::ControlState::Normal),
              platform::ui::Image::named("Horiz_Buts_Cue1Dimmed"));
    EXPECT_EQ(cue.cueSelect(1)->imageForState(platform::ui::ControlState::Normal),
              platform::ui::Image::named("Horiz_Buts_Cue2Off"));
    float const stored = d.songForMedia()->cues()[0].position();
    d.setPlaybackPosition(0.6f);
    // Makes sure the deck really moved away, since otherwise the jump checked next could pass
    // without having happened.
    ASSERT_GT(s.position(), stored + 0.2f);
    s.tap(*cue.cueSelect(0), s.centre(*cue.cueSelect(0)));
    EXPECT_NEAR(s.position(), stored, 1e-3);

    // A second cue, so that delete mode still has one left after the first deletion.
    s.tap(*cue.cueSelect(1), s.centre(*cue.cueSelect(1)));
    ASSERT_TRUE(d.isCueReady(1));
    // In delete mode the same buttons erase their cue instead of jumping. The mode stays on while
    // a cue is left and goes off with the last one.
    s.tap(*cue.cueSet(), s.centre(*cue.cueSet()));
    ASSERT_EQ(cue.cueSet()->value(), 1.0f);
    s.tap(*cue.cueSelect(0), s.centre(*cue.cueSelect(0)));
    EXPECT_FALSE(d.isCueReady(0));
    EXPECT_EQ(cue.cueSet()->value(), 1.0f);  // cue 2 is still set
    s.tap(*cue.cueSelect(1), s.centre(*cue.cueSelect(1)));
    EXPECT_FALSE(d.isCueReady(1));
    EXPECT_EQ(cue.cueSet()->value(), 0.0f);
    EXPECT_EQ(cue.cueSelect(1)->imageForState(platform::ui::ControlState::Normal),
              platform::ui::Image::named("Horiz_Buts_Cue2Off"));
}

TEST(LandscapeMenuPitch, SliderEndsAndEveryDoubleTapResetsTheRange) {
    MenuRig s;
    auto& pitch = s.show(s.trackA().pitchMenuController());
    auto& slider = *pitch.pitchKnob();
    AppEngineDeck& d = s.deckA();
    // The slider runs from 0 to 1 and the deck from -1 to 1, so the deck gets 2 * value - 1: the
    // middle, 0.5, gives 0.
    for (auto [value, inRange] : {std::pair{0.0f, -1.0f}, {1.0f, 1.0f}, {0.5f, 0.0f}}) {
        slider.setValue(value);
        // setValue moves the slider without telling its listeners, so the event that a finger
        // would cause is sent by hand.
        slider.sendActionsForControlEvents(Event::ValueChanged);
        EXPECT_NEAR(d.pitchInRange(), inRange, 1e-5) << value;
    }
    float const range = d.pitchRange();
    // Two rounds, because this reset must not act as a toggle: the crossfader's second double tap
    // puts the old value back, this one resets again.
    for (int round = 0; round < 2; ++round) {
        // Both the range and the slider are moved off their defaults, so that the reset has
        // something to undo.
        d.setPitchRange(range * 3);
        slider.setValue(0.9f);
        platform::ui::Point const p = s.centre(slider);
        s.tap(slider, p);
        s.tap(slider, p);
        EXPECT_NEAR(slider.value(), 0.5f, 1e-5) << round;
        EXPECT_FLOAT_EQ(d.pitchRange(), range) << round;
        EXPECT_NEAR(d.pitch(), 1.0f, 1e-5) << round;
        s.rig.step(1.0);
    }
}

TEST(LandscapeMenuPitch, HoldingPlusBendsAndAnyWayOfLettingGoRestoresThePitch) {
    MenuRig s;
    auto& pitch = s.show(s.trackA().pitchMenuController());
    AppEngineDeck& d = s.deckA();
    s.tap(*pitch.adjustButtonOpener(), s.centre(*pitch.adjustButtonOpener()));
    ASSERT_FALSE(pitch.adjustSubView()->isHidden());
    EXPECT_TRUE(pitch.nonAdjustSubView()->isHidden());
    EXPECT_TRUE(pitch.bpmLabel()->isHidden());
    auto& plus = *pitch.adjustButtonInc();
    enum class Release { Inside, Outside, Cancel };
    // A touch can end in three ways, and the control reports them as different events. One left
    // unhandled would leave the pitch bent after the finger is gone.
    for (Release release : {Release::Inside, Release::Outside, Release::Cancel}) {
        d.setPitch(1.0f);
        s.rig.down(plus, s.centre(plus));
        // The bend moves with the engine's low priority time, not with the touch itself. After
        // five calls with the button held, the pitch stands at 1.05.
        for (int i = 0; i < 5; ++i)
            s.engine().lowPriorityUiTime();
        EXPECT_NEAR(d.pitch(), 1.05f, 1e-4) << int(release);
        if (release == Release::Inside)
            s.rig.up(plus, s.centre(plus));
        else if (release == Release::Outside)
            s.rig.up(plus, {plus.bounds().width() + 200, 200});
        else
            s.rig.cancel();
        // Letting go needs the same calls before the pitch is back at 1.
        for (int i = 0; i < 5; ++i)
            s.engine().lowPriorityUiTime();
        EXPECT_NEAR(d.pitch(), 1.0f, 1e-5) << int(release);
    }
}

TEST(LandscapeMenuLoop, ALitButtonTouchedAgainEndsTheLoop) {
    MenuRig s;
    auto& loop = s.show(s.trackA().loopMenuController());
    ASSERT_EQ(loop.loopChooserButtons().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        auto const& b = loop.loopChooserButtons()[std::size_t(i)];
        // Buttons are 52 high but 44 apart, so neighbours overlap by 8 points.
        EXPECT_EQ(b->frame(), (platform::ui::Rect{0, 44.0f * i, 70, 52}));
        // Tags start at 1 because loop index 0 means that no loop is running. The third button in
        // the list therefore sets loop 3.
        EXPECT_EQ(b->tag(), i + 1);
    }
    auto& three = *loop.loopChooserButtons()[2];
    s.tap(three, {35, 20});
    EXPECT_EQ(s.deckA().loopIndex(), 3);
    EXPECT_FALSE(s.trackA().chooserPanelController()->loopActiveLight()->isHidden());
    s.tap(three, {35, 20});
    EXPECT_EQ(s.deckA().loopIndex(), 0);
    EXPECT_TRUE(s.trackA().chooserPanelController()->loopActiveLight()->isHidden());
}

TEST(LandscapeMenuLoop, ADragThatEndsWithoutDecelerationKeepsTheSlowFrameInterval) {
    MenuRig s;
    auto& loop = s.show(s.trackA().loopMenuController());
    auto& scroller = *loop.fxScroller();
    auto& menu = *loop.view();  // points of the menu, which does not scroll; beside the buttons
    auto& main = *s.rig.model.rig.mainController;
    s.rig.down(menu, {78, 120});
    for (int y = 110; y >= 60; y -= 10) {
        s.rig.move(menu, {78, float(y)});
        s.rig.step(0.02);
    }
    EXPECT_EQ(main.displayLinkInterval(), 2);
    s.rig.step(0.5);  // still: no speed left
    s.rig.up(menu, {78, 60});
    s.rig.step(2.0);
    // Confirms that the release really started no deceleration. The frame rate is put back when
    // one ends, so here it stays at half.
    EXPECT_FALSE(scroller.isDecelerating());
    EXPECT_EQ(main.displayLinkInterval(), 2);

    s.rig.down(menu, {78, 130});
    for (int y = 115; y >= 70; y -= 15) {
        s.rig.move(menu, {78, float(y)});
        s.rig.step(0.01);
    }
    s.rig.up(menu, {78, 70});
    // Without a deceleration here, the loop below would end at once and the last check would say
    // nothing about its end.
    ASSERT_TRUE(scroller.isDecelerating());
    // Bounded at five seconds, so that a scroll which does not stop cannot hang the test.
    for (int i = 0; i < 300 && scroller.isDecelerating(); ++i)
        s.rig.step(1.0 / 60);
    EXPECT_EQ(main.displayLinkInterval(), 1);
}

TEST(LandscapeMenuWave, ASeekAtTheTopOfTheTurnedWaveformEndsTheLoopAndDarkensItsButtons) {
    MenuRig s;
    auto& wave = s.show(s.trackA().waveMenuController());
    s.deckA().updateAllStatesAndValues();
    s.deckA().setPlaybackPosition(0.5f);
    s.deckA().setLoopIndex(2);
    // The index was set on the deck directly, so the menu is told to light the matching button,
    // which the ASSERT below relies on.
    s.trackA().loopMenuController()->updateCurrentLoop();
    auto const& buttons = s.trackA().loopMenuController()->loopChooserButtons();
    ASSERT_EQ(buttons.front()->getFamilyTagOn(), 2);
    // The strip runs down the menu: its start is at the top.
    platform::ui::View const& menu = *wave.view();
    // One point from the top is almost the start of the song. The strip is turned, so the position
    // across it does not matter and the middle will do.
    s.rig.down(menu, {menu.bounds().width() / 2, 1});
    s.rig.up(menu, {menu.bounds().width() / 2, 1});
    EXPECT_EQ(s.deckA().loopIndex(), 0);
    // -1 means that no button in the group is lit. The menu is not refreshed by hand this time, so
    // the seek itself must have done it.
    EXPECT_EQ(buttons.front()->getFamilyTagOn(), -1);
    EXPECT_LT(s.position(), 0.02f);
}

}  // namespace
