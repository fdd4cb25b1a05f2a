// The whole application under the rig: scripted input through the window's
// own paths, and the generated songs in the music library.
#include "screens/support/AppRig.h"

#include "screens/panels/ShellPanels.h"

#include <gtest/gtest.h>

using screen_test::AppRig;

TEST(AppRig, ScriptedTapsFindOutletsOfTheShownScreen) {
    AppRig r;
    auto script = r.play("0.1 tap @settingsButton\n"
                         "1.0 tap @settingsButton\n");
    ASSERT_TRUE(script);
    // Half a second passes the tap at 0.1 but not the one at 1.0, so the panel is caught open. The
    // next step ends at 1.5, past the second tap on the same button, which closes it.
    r.step(0.5);
    EXPECT_TRUE(r.main().settingsViewController()->isVisiblePanel());
    EXPECT_EQ(r.portrait().settingsButton()->value(), 1.f);
    r.step(1.0);
    EXPECT_FALSE(r.main().settingsViewController()->isVisiblePanel());
    EXPECT_TRUE(r.scriptReports.empty());
}

TEST(AppRig, ScriptedKeysTurnTheDeviceAndTheOtherScreenTakesTheOutletNames) {
    AppRig r;
    auto script = r.play("0.1 key ctrl+right\n"
                         "2.0 tap @infoButton\n");
    r.step(0.2);
    EXPECT_TRUE(r.main().isLandscape());
    // The same name now resolves to the landscape screen's button, so the tap on @infoButton at
    // 2.0 is looked up there too. The step below ends at 2.2, just past it.
    EXPECT_EQ(r.outlet("settingsButton"), r.landscape().settingsButton());
    r.step(2.0);
    EXPECT_TRUE(r.main().infoViewController()->isVisiblePanel());
    EXPECT_TRUE(r.scriptReports.empty());
}

TEST(AppRig, TheLibraryHoldsTheGeneratedSongs) {
    AppRig r;
    ASSERT_TRUE(r.load(r.deckB(), 1));
    EXPECT_NEAR(r.deckB().getDurationSeconds(), 10.0, 0.01);
}
