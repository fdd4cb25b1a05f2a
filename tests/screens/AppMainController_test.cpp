// The application shell on the real model: the launch order, the clocks,
// the orientation rules with their guard, the rotation dissolve, the panel
// toggles and the news.
#include "ShellRig.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/timers/NXTimer.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/files/AtomicWrite.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <fstream>

using screens_test::ShellRig;

namespace {

// Keeps the log lines of the two news calls and discards the others. Taking the log also empties
// it, so each call reports what has happened since the one before.
std::vector<std::string> newsLines(ShellRig& s) {
    std::vector<std::string> out;
    for (auto& l : s.rig.log.take())
        if (l.rfind("news.checkNews", 0) == 0 || l.rfind("news.asyncPostUrl", 0) == 0)
            out.push_back(l);
    return out;
}

TEST(AppMainController, LaunchRegistersBeforeTheSettingsAndHidesTheSplash) {
    // The callback runs before the launch, so the settings file is already in place when the
    // application loads it. The folder has to be created first.
    ShellRig s(1, [](model_test::ModelRig&) {
        std::filesystem::create_directories(std::filesystem::path(AppCenter::pathForSettings()).parent_path());
        std::ofstream(AppCenter::pathForSettings()) << "<settings><digitalDeckMode>1</digitalDeckMode></settings>";
    });
    ASSERT_TRUE(s.launched);
    auto& m = s.main();
    EXPECT_TRUE(m.splashPortraitView()->superview());
    EXPECT_FALSE(m.splashPortraitView()->isHidden());
    EXPECT_TRUE(m.splashLandscapeView()->isHidden());
    // Until the delayed load, the portrait splash is all there is to see and the controller is not
    // yet registered. Code that asks AppCenter for it in this time gets null.
    EXPECT_EQ(AppCenter::mainController(), nullptr);
    s.step(AppMainController::kDelayedLoad);
    EXPECT_EQ(AppCenter::mainController(), &m);
    EXPECT_FALSE(m.splashPortraitView()->superview());
    EXPECT_FALSE(m.splashLandscapeView()->superview());
    // Applying the loaded settings reached both screens through the controller.
    for (DJScreenController* screen : {(DJScreenController*)&s.portrait(), (DJScreenController*)&s.landscape()}) {
        // The digitalDeckMode of 1 in the settings file has to reach both decks of both screens,
        // including the landscape screen, which is hidden at this point.
        EXPECT_TRUE(screen->deckViewA()->hasDigitalAspect());
        EXPECT_TRUE(screen->deckViewB()->hasDigitalAspect());
    }
    EXPECT_TRUE(s.portrait().viewIsActive());
    EXPECT_FALSE(s.landscape().viewIsActive());
    EXPECT_TRUE(s.landscape().view()->isHidden());
    EXPECT_EQ(s.portrait().view()->frame(), (platform::ui::Rect{0, 0, 320, 480}));
    // Points, not the pixels of the scale-2 screen.
    EXPECT_EQ(s.landscape().view()->frame(), (platform::ui::Rect{0, 0, 480, 320}));
    EXPECT_TRUE(m.forbidRotationTimeout()->isRunning());
    EXPECT_TRUE(m.displayLink());
    EXPECT_EQ(m.glView()->deckPhisicA(), s.center().deckPhisicA());
}

TEST(AppMainController, DecksForgetTheirLastSongOnlyAfterAnUncleanEndAndOpenTheirsAtOneAndTwoSeconds) {
    for (bool unclean : {false, true}) {
        // A function and not a constant, because the paths are asked for inside the callback, once
        // the rig has been set up, and again after the launch.
        auto queries = [] {
            return std::vector<std::filesystem::path>{
                std::filesystem::path(SomeFileManagerUtils::pathInAppPrivate("DeckQuery-0.plist")),
                std::filesystem::path(SomeFileManagerUtils::pathInAppPrivate("DeckQuery-1.plist"))};
        };
        ShellRig s(1, [&](model_test::ModelRig& rig) {
            rig.userDefaults->setBoolForKey(unclean, "BadAppTermination");
            rig.userDefaults->synchronize();
            for (auto const& q : queries()) {
                std::filesystem::create_directories(q.parent_path());
                // The content does not matter to this test, which looks at whether the files
                // survive the launch.
                std::ofstream(q) << "x";
            }
        });
        s.step(0.15);
        for (auto const& q : queries())
            EXPECT_EQ(std::filesystem::exists(q), !unclean) << unclean << " " << q;
        // The clock stands at 0.15 + 0.9 = 1.05 s, which is 0.95 s after the set-up, so deck A
        // must still be empty. The next 0.1 s passes the one-second mark.
        s.step(0.9);  // 1.0 s after the set-up at 0.1 s is still to come
        EXPECT_TRUE(s.center().engine()->trackA()->mediaText().empty());
        s.step(0.1);
        // The step starts the opening, but the song may arrive later, so the run loop is pumped
        // until its text is there or the limit is reached.
        s.rig.pumpUntil([&] { return !s.center().engine()->trackA()->mediaText().empty(); }, 10);
        EXPECT_FALSE(s.center().engine()->trackA()->mediaText().empty());
        EXPECT_TRUE(s.center().engine()->trackB()->mediaText().empty());
        // Takes the clock past two seconds after the set-up, where deck B opens its song. Deck A
        // was checked alone before, so the two cannot be mixed up.
        s.step(1.0);
        s.rig.pumpUntil([&] { return !s.center().engine()->trackB()->mediaText().empty(); }, 10);
        EXPECT_FALSE(s.center().engine()->trackB()->mediaText().empty());
    }
}

TEST(AppMainController, NewsAtTenSecondsAndATenSecondHoldOfSettingsPolls) {
    ShellRig s;
    s.step(9.9);
    EXPECT_TRUE(newsLines(s).empty());
    // 9.9 + 0.2 = 10.1 s, just past the ten-second mark of the first news check.
    s.step(0.2);
    EXPECT_EQ(newsLines(s), (std::vector<std::string>{"news.checkNews "}));

    auto button = s.portrait().settingsButton();
    auto centre = button->frame().center();
    s.window().touchDown(1, centre);
    s.step(9.9);
    // Letting go after 9.9 s must cancel the hold. The pause of one second and a new touch then
    // show that the time starts from zero again, as the post comes after another full ten seconds.
    s.window().touchUp(1, centre);
    EXPECT_TRUE(newsLines(s).empty());
    s.step(1);
    s.window().touchDown(1, centre);
    s.step(10.05);
    // Kept in a local because taking the log empties it. The finger is still down here, so the
    // post comes from the hold itself and not from the release.
    auto lines = newsLines(s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("news.asyncPostUrl ", 0), 0u);
    s.window().touchUp(1, centre);
}

TEST(AppMainController, ClocksStartOnceAndStopWithoutALinkDoesNothing) {
    ShellRig s;
    s.step(0.2);
    auto& m = s.main();
    auto link = m.displayLink();
    auto timer = m.lowPriorityUiTimer();
    // A second start must keep the running link and timer. A new pair beside the old one would
    // make the clocks fire twice.
    m.startDisplayLinkAnimation();
    EXPECT_EQ(m.displayLink(), link);
    EXPECT_EQ(m.lowPriorityUiTimer(), timer);
    m.setDisplayLinkInterval(60);
    EXPECT_EQ(link->frameInterval(), 60);
    // One stop ends both clocks. The local link keeps the old object alive, so the test can still
    // see that it was invalidated and not merely let go.
    m.stopDisplayLinkAnimation();
    EXPECT_FALSE(m.displayLink());
    EXPECT_FALSE(m.lowPriorityUiTimer());
    EXPECT_FALSE(link->isValid());
    m.stopDisplayLinkAnimation();
    m.startDisplayLinkAnimation();  // the stored interval goes to the new link
    EXPECT_EQ(m.displayLink()->frameInterval(), 60);
}

TEST(AppMainController, OrientationTable) {
    ShellRig s;
    auto& m = s.main();
    // Splash up: every turn is taken, only the splash changes.
    EXPECT_TRUE(m.shouldAutorotateToInterfaceOrientation(3));
    m.willRotateToInterfaceOrientationDuration(3, 0.3);
    EXPECT_TRUE(m.isLandscape());
    EXPECT_FALSE(m.splashLandscapeView()->isHidden());
    EXPECT_TRUE(m.splashPortraitView()->isHidden());
    // Turned back to portrait before the set-up, so the checks below start from orientation 1.
    // Here 1 and 2 count as portrait, 3 and 4 as landscape.
    m.willRotateToInterfaceOrientationDuration(1, 0.3);
    s.step(0.15);  // set-up done, guard running

    EXPECT_TRUE(m.shouldAutorotateToInterfaceOrientation(2));   // same class
    EXPECT_FALSE(m.shouldAutorotateToInterfaceOrientation(3));  // guard
    // Brings the clock to 1.15 s, past the one-second guard that started with the set-up at 0.1 s,
    // so the same turn to 3 is now accepted.
    s.step(1.0);
    EXPECT_TRUE(m.shouldAutorotateToInterfaceOrientation(3));
    AppCenter::setOpenGLSlowFrameAndPanelOpened(true);
    EXPECT_FALSE(m.shouldAutorotateToInterfaceOrientation(4));  // a panel is open
    AppCenter::setOpenGLSlowFrameAndPanelOpened(false);
    // With the lock on, the locked class decides and not the present one: landscape is refused
    // while the lock says portrait, and accepted once it says landscape, although the screen is
    // still upright.
    AppCenter::setViewLockMode(true);
    AppCenter::setViewLockLandscape(false);
    EXPECT_FALSE(m.shouldAutorotateToInterfaceOrientation(3));
    AppCenter::setViewLockLandscape(true);
    EXPECT_TRUE(m.shouldAutorotateToInterfaceOrientation(3));
    AppCenter::setViewLockMode(false);
}

TEST(AppMainController, RotationDissolvesWithTheGuardAroundIt) {
    ShellRig s;
    s.settle();
    auto& m = s.main();
    ASSERT_TRUE(s.window().rotateTo(3));
    EXPECT_TRUE(m.isLandscape());
    // The screens change places as soon as the rotation is accepted. The picture in the fake
    // rotation view covers the change and dissolves over the new screen.
    EXPECT_TRUE(s.landscape().viewIsActive());
    EXPECT_FALSE(s.portrait().viewIsActive());
    ASSERT_TRUE(m.fakeRotationImageView());
    EXPECT_TRUE(m.fakeRotationImageView()->image());
    // The stored lock direction follows each accepted turn, so a lock switched on later would hold
    // the orientation in use.
    EXPECT_EQ(AppCenter::viewLockLandscape(), true);
    EXPECT_FALSE(s.window().rotateTo(1));  // within 1 s of the start
    s.step(0.5);                           // the dissolve ends, the guard starts again
    EXPECT_FALSE(m.fakeRotationImageView());
    EXPECT_FALSE(s.window().rotateTo(1));
    // The guard started again at some point in the last 0.5 s, so 1.05 s from here is past its end
    // in any case.
    s.step(1.05);
    EXPECT_TRUE(s.window().rotateTo(1));
    EXPECT_FALSE(m.isLandscape());
    // Gives the second dissolve and its guard time to run out before the rig is taken down.
    s.step(2);
}

TEST(AppMainController, PanelTogglesKeepOneOfSettingsInfoAndHelp) {
    ShellRig s;
    s.settle();
    auto& m = s.main();
    m.toggleSettingsPanel();
    // Long enough for the panel animation to end. Visibility and button values are checked after
    // it.
    s.step(0.4);
    EXPECT_TRUE(m.settingsViewController()->isVisiblePanel());
    // The toggle buttons of both screens are kept alike, so a turn while a panel is open shows the
    // right state at once.
    EXPECT_EQ(s.portrait().settingsButton()->value(), 1.f);
    EXPECT_EQ(s.landscape().settingsButton()->value(), 1.f);
    // Settings asks for the full rate right after the count slowed it.
    EXPECT_EQ(m.currentDisplayLinkInterval(), 1);
    auto f = m.settingsViewController()->view()->frame();
    EXPECT_EQ(f, (platform::ui::Rect{0, 26, 320, 480 - 26}));

    // Settings is still open at this point. Opening another panel has to close it and put out its
    // button, without a separate call.
    m.openInfoPanel();
    s.step(0.4);
    EXPECT_FALSE(m.settingsViewController()->isVisiblePanel());
    EXPECT_TRUE(m.infoViewController()->isVisiblePanel());
    EXPECT_EQ(s.portrait().settingsButton()->value(), 0.f);
    EXPECT_EQ(s.portrait().infoButton()->value(), 1.f);
    EXPECT_EQ(m.infoViewController()->view()->frame(), (platform::ui::Rect{0, 0, 320, 480}));
    // The info panel leaves the display link at its slow interval of 60, whereas settings asked
    // for 1.
    EXPECT_EQ(m.currentDisplayLinkInterval(), 60);

    m.openSupport();
    s.step(0.4);
    EXPECT_FALSE(m.infoViewController()->isVisiblePanel());
    EXPECT_TRUE(m.webAccountController()->isVisiblePanel());
    EXPECT_FALSE(m.webAccountController()->pendingOpenUrl()) << "taken up once shown";
    m.webAccountController()->hidePanel();
    s.step(0.4);
    // Back at zero after three panels, two of which were closed by the next one opening. A missed
    // count would leave the display link slow for good, which the interval of 1 rules out.
    EXPECT_EQ(s.center().panelOpenCounter(), 0);
    EXPECT_EQ(m.currentDisplayLinkInterval(), 1);
}

TEST(AppMainController, HelpLightsAtTouchDownAndFollowsTheHelpPanelHalfASecondLater) {
    ShellRig s;
    s.settle();
    auto& m = s.main();
    m.toggleSettingsPanel();
    s.step(0.4);
    auto help = s.portrait().helpButton();
    auto centre = help->frame().center();
    s.window().touchDown(1, centre);
    s.window().touchUp(1, centre);
    // Checked before any time has passed, so the light comes from the touch itself. Half a second
    // later the button is set from the panel's real state, and goes out because no help panel is
    // open.
    EXPECT_EQ(help->value(), 1.f);
    s.step(0.02);
    EXPECT_FALSE(m.settingsViewController()->isVisiblePanel());  // the chooser closes settings
    s.step(0.5);
    EXPECT_EQ(help->value(), 0.f);  // the chooser is no panel

    auto shown = platform::ui::AlertView::showing();
    ASSERT_EQ(shown.size(), 1u);
    auto chooser = std::dynamic_pointer_cast<platform::ui::AlertView>(shown.back());
    ASSERT_TRUE(chooser);
    auto titles = chooser->buttonTitles();
    // The index is optional, so it has to be present before it is read in the next line.
    ASSERT_TRUE(chooser->cancelButtonIndex());
    EXPECT_EQ(titles.at(std::size_t(*chooser->cancelButtonIndex())), "Cancel");
    auto guide = std::find(titles.begin(), titles.end(), "Quick Start Guide");
    ASSERT_NE(guide, titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "User's Manual"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Info/Legal"), titles.end());
    // The button is found by its title and pressed by the resulting index, so the test does not
    // depend on the order of the entries.
    chooser->pressButtonAtIndex(int(guide - titles.begin()));
    s.step(0.4);
    EXPECT_TRUE(m.helpViewController()->isVisiblePanel());
    // Called directly to bring the buttons up to date now, without waiting for the next timed
    // update.
    m.updateTogglers();
    EXPECT_EQ(help->value(), 1.f);
    EXPECT_EQ(s.landscape().helpButton()->value(), 1.f);
}

}  // namespace
