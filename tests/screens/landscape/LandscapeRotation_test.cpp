// The landscape screen in the launched shell: turning to portrait and back
// shows what changed meanwhile, and the decks are the tracks' again.
#include "screens/ShellRig.h"

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "screens/landscape/LandscapeTrack.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/knobs/UXKnob.h"

#include <gtest/gtest.h>

namespace {

TEST(LandscapeRotation, AChangeMadeInPortraitShowsAfterTurningBack) {
    screens_test::ShellRig s(3);
    s.settle();
    LandscapeController& l = s.landscape();
    ASSERT_TRUE(l.viewIsActive());
    ASSERT_TRUE(s.window().rotateTo(1));
    s.step(1.6);
    ASSERT_FALSE(l.viewIsActive());
    AppEngine& engine = *AppCenter::shared().engine();
    AppEngineDeck& a = *engine.trackA();
    // The portrait screen holds the delegate slots while it shows.
    a.setDelegate(nullptr);
    engine.trackB()->setDelegate(nullptr);
    a.setVolume(0.8f);
    a.setEqLow(0.1f);
    engine.setCrossfade(0.9f);

    ASSERT_TRUE(s.window().rotateTo(3));
    s.step(1.6);
    ASSERT_TRUE(l.viewIsActive());
    EXPECT_EQ(a.delegate(), l.trackA().get());
    EXPECT_EQ(engine.trackB()->delegate(), l.trackB().get());
    EXPECT_FLOAT_EQ(l.trackA()->volumeKnob()->value(), 0.8f);
    EXPECT_FLOAT_EQ(l.trackA()->eqMenuController()->eqLow()->value(), 0.1f);
    EXPECT_FLOAT_EQ(l.crossFaderKnob()->value(), 0.9f);
}

}  // namespace
