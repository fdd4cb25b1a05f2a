/*
 * Follows the shared centre from creation to termination and checks its effect on the objects
 * around it. The rig's doubles write their calls to one log, and take() returns the lines and
 * empties it, so a test calls it once before a step to drop earlier calls and again after it to
 * compare exact order. A prefix given to take() narrows the result to one double. The tests that
 * imitate a later run reset the shared centre and hand over its services before they ask for it
 * again.
 */
#include "model/center/AppCenter.h"

#include "libraries/recordings/DJRecordingsDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/import/AVAssetExporter.h"
#include "model/physics/DeckPhisic.h"
#include "model/support/CenterRig.h"

using model_test::CenterRig;
using model_test::EngineDelegateDouble;
using Lines = std::vector<std::string>;

namespace fs = std::filesystem;

TEST(AppCenter, CreationWiresTheCentreItsEngineDecksAndServers) {
    // A copy left from an earlier run is swept away at creation.
    fs::path copies;
    // The false keeps the main controller from being registered. The function runs before the
    // centre is created, so the old copy is already there when creation clears the folder.
    CenterRig r(false, [&](model_test::ModelRig&) {
        copies = AVAssetExporter::destinationFolder();
        fs::create_directories(copies);
        std::ofstream(copies / "D0-123.mp3") << "old copy";
    });
    EXPECT_EQ(&AppCenter::shared(), r.center);
    // The mixer model fetched the physics objects from the centre under construction.
    EXPECT_EQ(r.deckA().deckPhisic(), r.center->deckPhisicA());
    EXPECT_EQ(r.deckB().deckPhisic(), r.center->deckPhisicB());
    // The link runs both ways: the deck holds its physics object, and that object reports back to
    // the deck.
    EXPECT_EQ(r.center->deckPhisicA()->delegate(), &r.deckA());
    EXPECT_EQ(r.deckA().index(), 0);
    EXPECT_EQ(r.deckB().index(), 1);
    ASSERT_NE(r.center->songsDatabase(), nullptr);
    ASSERT_NE(r.center->samplesDatabase(), nullptr);
    ASSERT_NE(r.center->recordingsDatabase(), nullptr);
    EXPECT_TRUE(fs::is_directory(r.center->recordingsDatabase()->folder()));
    // The selector is made on request by newMediaSelector(), so none exists yet.
    EXPECT_EQ(r.center->mediaSelector(), nullptr);
    EXPECT_EQ(r.center->retainSettingsMode(), 1);
    EXPECT_EQ(r.center->backgroundAudioMode(), 0);
    EXPECT_EQ(r.center->autoSleepMode(), 0);
    EXPECT_FALSE(fs::exists(copies / "D0-123.mp3"));

    // The whole log is compared, so an added, missing or reordered call fails. The version macro
    // has to be a string literal, as it is joined to its neighbour at compile time. The last line
    // follows from autoSleepMode 0, which keeps the screen awake.
    EXPECT_EQ(r.take(),
              (Lines{"server.setShortProductIdentifier OrbelDJ", "server.setProductIdentifier org.orbeldj.OrbelDJ",
                     "server.setProductVersion " ORBEL_PROJECT_VERSION, "news.setServerInteractions",
                     "idleTimer.setIdleTimerDisabled 1"}));
    EXPECT_EQ(r.rig.news->serverInteractions(), r.rig.server);
}

TEST(AppCenter, PanelsSlowTheFrameAndLockRotationUntilTheLastCloses) {
    CenterRig r;
    AppCenter& c = *r.center;
    EXPECT_EQ(AppCenter::mainController(), r.rig.mainController.get());
    // Opened twice and closed once leaves a count of 1, so the frame stays slow and the view
    // locked. Only the steps from 0 to 1 and from 1 to 0 touch the interval, which is why four
    // calls leave two lines in the log.
    AppCenter::setOpenGLSlowFrameAndPanelOpened(true);
    c.setOpenGLSlowFrameAndPanelOpened(true);
    c.setOpenGLSlowFrameAndPanelOpened(false);
    EXPECT_EQ(r.rig.mainController->displayLinkInterval(), 60);
    EXPECT_TRUE(c.viewLockedByPanel());
    c.setOpenGLSlowFrameAndPanelOpened(false);
    EXPECT_EQ(r.rig.mainController->displayLinkInterval(), 1);
    EXPECT_FALSE(c.viewLockedByPanel());
    EXPECT_EQ(r.take("main."), (Lines{"main.setDisplayLinkInterval 60", "main.setDisplayLinkInterval 1"}));

    // A scroll view that stops under a panel: the latest call decides.
    c.setOpenGLSlowFrameAndPanelOpened(true);
    // The scroll view sets the interval directly, 2 while it moves and 1 when it stops, without
    // regard to the panel's 60. The lock depends on the panel count alone and therefore holds.
    c.setOpenGLViewDisplaySlowFrameInterval(true);
    EXPECT_EQ(r.rig.mainController->displayLinkInterval(), 2);
    c.setOpenGLViewDisplaySlowFrameInterval(false);
    EXPECT_EQ(r.rig.mainController->displayLinkInterval(), 1);
    EXPECT_TRUE(c.viewLockedByPanel());

    // Closing more than were opened counts below 0 and changes nothing.
    c.setOpenGLSlowFrameAndPanelOpened(false);
    // The close above was a matched one and set the interval, so its line is removed before the
    // unmatched close.
    r.take();
    c.setOpenGLSlowFrameAndPanelOpened(false);
    EXPECT_EQ(c.panelOpenCounter(), -1);
    EXPECT_TRUE(r.take("main.").empty());
    // Going from -1 to 0 is not a first opening, so the interval is left alone.
    c.setOpenGLSlowFrameAndPanelOpened(true);
    EXPECT_EQ(c.panelOpenCounter(), 0);
    EXPECT_TRUE(r.take("main.").empty());
}

TEST(AppCenter, DisplayModesReachTheScreensAndTheIdleTimer) {
    CenterRig r(false);
    AppCenter& c = *r.center;
    r.take();
    EXPECT_EQ(AppCenter::mainController(), nullptr);
    c.setDigitalDeckMode(1);  // before the main controller registers: stored only
    EXPECT_EQ(c.digitalDeckMode(), 1);
    EXPECT_TRUE(r.take().empty());

    // From here on a changed mode is passed to both screens. The 1 stored earlier was not sent to
    // them, and registering does not make up for it in the log.
    c.setMainController(r.rig.mainController.get());
    EngineDelegateDouble engineDelegate(r.rig.log);
    r.engine->setDelegate(&engineDelegate);
    c.setDigitalDeckMode(0);
    c.setWaveformRectifiedMode(1);
    c.setFullAlbumArtworkMode(1);
    // Each mode has its own route: the deck mode goes to both screens, the waveform mode to the
    // engine's delegate, and the artwork mode to both screens for deck 0 and then deck 1.
    // Landscape comes before portrait each time.
    EXPECT_EQ(r.take(), (Lines{"landscape.updateDeckDigitalDeck", "portrait.updateDeckDigitalDeck",
                               "engine.waveformRectifiedChanged", "landscape.updateDeckMediaForDeck 0",
                               "portrait.updateDeckMediaForDeck 0", "landscape.updateDeckMediaForDeck 1",
                               "portrait.updateDeckMediaForDeck 1"}));

    // Mode 0 disables the idle timer, so the screen stays on; 1 and 2 leave it to the system.
    for (auto [mode, disabled] : {std::pair{0, true}, {1, false}, {2, false}}) {
        c.setAutoSleepMode(mode);
        EXPECT_EQ(r.rig.idleTimer->disabled(), disabled) << mode;
    }
}

TEST(AppCenter, NewMediaSelectorIsMadeByClassNameAndKept) {
    CenterRig r;
    r.take();
    std::shared_ptr<MediaPickerPanel> picker = r.center->newMediaSelector();
    ASSERT_NE(picker, nullptr);
    // The factory, the centre and the caller must share one panel, and the single line in the log
    // shows that it was created once.
    EXPECT_EQ(picker, r.rig.panels->lastMediaSelector());
    EXPECT_EQ(r.center->mediaSelector(), picker);
    EXPECT_EQ(r.take(), (Lines{"panels.create MediaSelector"}));
}

TEST(AppCenter, LifeCycleDrivesTheDisplayLinkTheAnalysisPausesAndTheTerminationFlag) {
    CenterRig r;
    AppCenter& c = *r.center;
    // Analysis starts out paused once. Becoming active takes that pause away and resigning puts it
    // back, so the two calls have to stay paired for the count to return to 0.
    EXPECT_EQ(r.engine->nestedPreanalisysPause(), 1);
    c.applicationDidBecomeActive();
    EXPECT_TRUE(r.rig.mainController->displayLinkRuns());
    EXPECT_EQ(r.engine->nestedPreanalisysPause(), 0);
    // Stops the test here if there is no hardware, since the lines below go through the pointer.
    ASSERT_NE(r.rig.hardware, nullptr);
    EXPECT_TRUE(r.rig.hardware->StreamRunning());

    EXPECT_TRUE(c.hadLastAppGoodTermination()) << "a fresh store";
    c.applicationWillResignActive();
    EXPECT_FALSE(r.rig.mainController->displayLinkRuns());
    EXPECT_EQ(r.engine->nestedPreanalisysPause(), 1);
    EXPECT_FALSE(r.rig.hardware->StreamRunning());
    // A second store opened on the same file shows that the flag reached the disk and was not
    // merely changed in memory.
    EXPECT_FALSE(platform::UserDefaults(r.rig.userDefaults->file()).boolForKey("BadAppTermination"));

    // A run that marked itself running and was then killed while active.
    c.applicationDidBecomeActive();
    // Becoming active marks the current run as running, yet this answer is about the run before,
    // so the new mark must not alter it.
    EXPECT_TRUE(c.hadLastAppGoodTermination()) << "the last run resigned";
    // No resign comes before this reset, so the mark stays on disk as after a kill. The defaults
    // are then read again from the file and handed over before shared() builds the centre that
    // looks at them.
    AppCenter::resetShared();
    r.rig.userDefaults = std::make_shared<platform::UserDefaults>(r.rig.userDefaults->file());
    AppCenter::setServices(r.rig.services());
    EXPECT_FALSE(AppCenter::shared().hadLastAppGoodTermination());
    // Ending in the regular way clears the mark even without a resign first.
    AppCenter::shared().applicationWillTerminate();
    EXPECT_FALSE(platform::UserDefaults(r.rig.userDefaults->file()).boolForKey("BadAppTermination"));
}

TEST(AppCenter, OrientationLockLivesInTheUserDefaults) {
    CenterRig r;
    // Has to come before the next call, which is the one that writes to disk.
    AppCenter::setViewLockLandscape(true);
    AppCenter::setViewLockMode(true);  // writes both to disk
    EXPECT_TRUE(AppCenter::viewLockMode());
    // Reads the file through a separate store, so values held only in memory would not be found.
    platform::UserDefaults onDisk(r.rig.userDefaults->file());
    EXPECT_TRUE(onDisk.boolForKey("viewLockMode"));
    EXPECT_TRUE(onDisk.boolForKey("viewLockLandscape"));
}
