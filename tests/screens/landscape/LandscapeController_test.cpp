// The landscape screen on the real model: the crossfader and its output
// modes, activation and the delegates, the record button, and where the
// turntables are drawn.
#include "screens/landscape/LandscapeSupport.h"

#include "platform/gl/Surface.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/knobs/UXKnob.h"

#include <gtest/gtest.h>

#include <algorithm>

using landscape_test::LandscapeRig;

namespace {

// Checks the landscape screen against the real engine in both directions: touches must change the
// model, and model changes must show in the controls. A test builds its own LandscapeRig, so
// nothing carries over from one to the next. Activation matters most: it takes the deck and engine
// delegates back and reads the shown values again, since another screen may have had both in
// between. The last test compares drawn frames to see that a turntable stays within its own
// rectangle.
TEST(LandscapeController, OutputModeTwoDisablesTheCrossfaderAndKeepsItsValue) {
    LandscapeRig s;
    auto& fader = *s.screen->crossFaderKnob();
    s.engine().setCrossfade(0.3f);
    s.screen->onAppEngineUpdateCrossFade();
    EXPECT_FLOAT_EQ(fader.value(), 0.3f);
    s.engine().setOutputMode(1);
    EXPECT_TRUE(fader.isEnabled());
    s.engine().setOutputMode(2);
    EXPECT_FALSE(fader.isEnabled());
    EXPECT_FLOAT_EQ(fader.value(), s.engine().crossfade());  // shown as the model keeps it
    s.engine().setOutputMode(0);
    EXPECT_TRUE(fader.isEnabled());
}

TEST(LandscapeController, ADoubleTapCentresTheCrossfaderAndASecondPutsItBack) {
    LandscapeRig s;
    auto& fader = *s.screen->crossFaderKnob();
    s.engine().setCrossfade(0.2f);
    s.screen->updateCrossFaderKnob();
    platform::ui::Point const p = LandscapeRig::centre(fader);
    s.tap(fader, p);
    s.tap(fader, p);
    EXPECT_FLOAT_EQ(fader.value(), 0.5f);
    EXPECT_FLOAT_EQ(s.engine().crossfade(), 0.5f);
    // Sets the two pairs of taps apart, so that the third tap is not taken together with the
    // second.
    s.rig.step(1.0);
    s.tap(fader, p);
    s.tap(fader, p);
    // The first double tap remembered the value it replaced: 0.2 goes to 0.5, and the second one
    // brings 0.2 back.
    EXPECT_FLOAT_EQ(fader.value(), 0.2f);
    EXPECT_FLOAT_EQ(s.engine().crossfade(), 0.2f);
}

TEST(LandscapeController, ActivationRebindsTheDelegatesAndShowsChangesMadeMeanwhile) {
    LandscapeRig s;
    EXPECT_EQ(s.deckA().delegate(), &s.trackA());
    EXPECT_EQ(s.deckB().delegate(), &s.trackB());
    EXPECT_EQ(s.engine().delegate(), s.screen.get());

    s.screen->setViewIsActive(false);
    s.screen->setViewIsActive(false);
    EXPECT_TRUE(s.screen->view()->isHidden());
    // The other screen takes the delegates and changes the model meanwhile.
    s.deckA().setDelegate(nullptr);
    s.engine().setDelegate(nullptr);
    // With no delegate set, the knob cannot hear of this change. If it shows 0.8 later, activation
    // must have read it from the deck.
    s.deckA().setVolume(0.8f);
    s.engine().setCrossfade(0.7f);

    s.screen->setViewIsActive(true);
    EXPECT_FALSE(s.screen->view()->isHidden());
    EXPECT_EQ(s.deckA().delegate(), &s.trackA());
    EXPECT_EQ(s.engine().delegate(), s.screen.get());
    EXPECT_FLOAT_EQ(s.trackA().volumeKnob()->value(), 0.8f);
    EXPECT_FLOAT_EQ(s.screen->crossFaderKnob()->value(), 0.7f);
}

TEST(LandscapeController, TwoDeactivationsInARowActOnce) {
    LandscapeRig s;
    auto const& record = s.trackA().samplerMenuController()->samplerUtilsRecord();
    ASSERT_TRUE(record);
    record->setValue(1);  // as if a sample were being recorded
    s.screen->setViewIsActive(false);
    EXPECT_EQ(record->value(), 0.0f);
    // Set again so that a second deactivation would be seen: had it run its work once more, the
    // button would be back at 0.
    record->setValue(1);
    s.screen->setViewIsActive(false);
    EXPECT_EQ(record->value(), 1.0f);
}

TEST(LandscapeController, TheRecordButtonOpensTheBrowserAndItsLightFollowsTheModel) {
    LandscapeRig s;
    auto& record = *s.screen->recordButton();
    // Empties the log first, so that entries made while the screen was built do not count for the
    // tap.
    s.rig.model.take();
    s.tap(record, LandscapeRig::centre(record));
    auto const log = s.rig.model.take("recordingsBrowser.");
    EXPECT_NE(std::find(log.begin(), log.end(), "recordingsBrowser.showPanel"), log.end());
    // The browser closed without recording: the model sets the light back.
    s.screen->onAppEngineUpdateRecordingStatus();
    EXPECT_EQ(record.value(), 0.0f);
    s.screen->setViewIsActive(false);
    // Puts the light wrong while the screen is inactive. The model is not recording, so activation
    // must turn it off again.
    record.setValue(1);
    s.screen->setViewIsActive(true);
    EXPECT_EQ(record.value(), 0.0f);
}

TEST(LandscapeController, EachTurntableIsDrawnInsideItsScissor) {
    if (!screen_test::ScreenRig::haveGl())
        GTEST_SKIP() << "no OpenGL";
    LandscapeRig s;
    s.gl->startupScene();
    // Pixels of the framebuffer, from its bottom.
    EXPECT_EQ(s.trackA().deck()->scissorArea(), (platform::ui::Rect{8, 490, 412, 412}));
    EXPECT_EQ(s.trackB().deck()->scissorArea(), (platform::ui::Rect{534, 490, 412, 412}));
    auto draw = [&] {
        s.gl->drawFrame();
        return s.gl->framebuffer()->readRgba();
    };
    int const width = s.gl->framebuffer()->widthPixels();
    // How many channels differ between two frames in a band of points across
    // (the turntables' rows).
    auto differs = [&](auto const& one, auto const& other, int x0, int x1) {
        // Looks at every second row but at each pixel across, so a spill one pixel wide is still
        // found. Alpha is left out, as c stops at 2.
        int n = 0;
        for (int y = 60; y < 470; y += 2)
            for (int x = x0 * 2; x < x1 * 2; ++x)
                for (std::size_t c = 0; c < 3; ++c) {
                    std::size_t const i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + c;
                    n += one[i] != other[i];
                }
        return n;
    };
    // The reference frame. One deck at a time is then hidden and shown again, so a difference from
    // this frame can come from that deck alone.
    auto const both = draw();
    s.trackA().deck()->setHidden(true);
    auto const withoutA = draw();
    EXPECT_GT(differs(both, withoutA, 150, 210), 0);
    EXPECT_EQ(differs(both, withoutA, 211, 266), 0);  // nothing of deck A right of its scissor
    s.trackA().deck()->setHidden(false);
    s.trackB().deck()->setHidden(true);
    auto const withoutB = draw();
    // Starts at 200, ten points inside deck A, so it also shows that hiding deck B leaves deck A's
    // picture as it was.
    EXPECT_EQ(differs(both, withoutB, 200, 266), 0);
    EXPECT_GT(differs(both, withoutB, 267, 330), 0);
    EXPECT_EQ(differs(both, withoutB, 474, 480), 0);
}

}  // namespace
