// The settings panel in the launched shell over the real model: every
// control through the window's touches, the levels, the saves, the backup
// and restore with their alerts, the library analysis under the real
// progress dialog, and what stays live while the panel is open.
#include "screens/ShellRig.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/route/InputRouteSource.h"
#include "model/songs/DJSongsDatabase.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollView.h"
#include "screens/dialogs/ModalProgressPanel.h"
#include "screens/dialogs/ModalProgressViewController.h"
#include "screens/panels/SettingsViewController.h"
#include "SongMaker.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

// An input route the test changes by hand. The panel registers a listener with it and asks for the
// name again when told of a change.
class RouteDouble : public InputRouteSource {
public:
    std::optional<std::string> currentRouteName() override { return name; }
    // Ids count up from 1 and are not reused, so removing an old id cannot hit a newer listener.
    ListenerId addRouteChangeListener(Listener l) override {
        listeners[++next] = std::move(l);
        return next;
    }
    void removeRouteChangeListener(ListenerId id) override { listeners.erase(id); }
    void change(std::string to) {
        name = std::move(to);
        // Listeners are called from a copy, because one that adds or removes a listener while
        // being called would otherwise change the map under the loop.
        auto copy = listeners;
        for (auto& [id, l] : copy)
            l();
    }
    std::optional<std::string> name = "Speaker";
    // Open to the tests, which check that nobody is left listening after the panel has closed.
    std::map<ListenerId, Listener> listeners;
    ListenerId next = 0;
};

// A launched upright shell with the shared progress dialog and the route double put into its
// services. Tests open the panel with open(), press controls through tap(), and read the result
// from the engine or the shell's center.
class Settings : public ::testing::Test {
protected:
    explicit Settings(std::function<void(model_test::ModelRig&)> prepare = {}) : shell(1, std::move(prepare)) {
        // The services are taken as the rig has set them up, two are replaced and the whole is put
        // back; starting from an empty set would lose the rest.
        AppServices s = AppCenter::services();
        s.progressPanel = ModalProgressPanel::shared();
        s.inputRoute = route;
        AppCenter::setServices(s);
        shell.settle();
        shell.step(2.5);  // past the start-up songs' opening
    }
    // The progress dialog and the list of alerts are shared beyond this fixture, so whatever a
    // test leaves showing would reach the next one.
    void TearDown() override {
        ModalProgressPanel::shared()->close();
        // Button 0 is "No" in the question and "Done" in the plain notice, so clearing up does not
        // start a backup.
        for (auto const& q : QuestionView::showing())
            q->pressButtonAtIndex(0);
        shell.step(1.0);  // a dialog's fade ends and lets it go
    }

    SettingsViewController& panel() { return *shell.main().settingsViewController(); }
    AppEngine& engine() { return *shell.center().engine(); }
    // The toggle would close a panel that is already open, hence the check. The first step lets
    // the slide begin and the second takes it past its end. A failed ASSERT leaves this helper but
    // not the test that called it.
    void open() {
        ASSERT_FALSE(panel().isVisiblePanel());
        shell.main().toggleSettingsPanel();
        shell.step(0.02);
        shell.step(0.5);
    }
    void close() {
        shell.main().toggleSettingsPanel();
        shell.step(0.02);
        shell.step(0.5);
    }
    // A finger on the middle of the view, through the window; the content is
    // scrolled to bring it into sight first.
    void tap(View& v) {
        if (auto const& scroll = panel().scrollView()) {
            Rect r = v.convertRectToView(v.bounds(), panel().scrollContent().get());
            // Aims to put the control 100 points below the top of the visible part, kept between 0
            // and the furthest scroll. A control at y 60 gives -40 and so 0; one at 900 in content
            // 1000 high, seen through 400, gives 800 and so 600.
            float const top =
                std::max(0.0f, std::min(r.y() - 100, scroll->contentSize().height - scroll->bounds().height()));
            scroll->setContentOffset({0, top});
        }
        // Converted after the scrolling, since the offset moves the view within the window; the
        // null target stands for the window's own coordinates.
        Point p = v.convertPointToView({v.bounds().width() / 2, v.bounds().height() / 2}, nullptr);
        shell.window().touchDown(1, p);
        shell.window().touchUp(1, p);
    }
    std::string title(std::shared_ptr<UXButton> const& b) {
        // A button without a title reads as an empty string, so a comparison fails plainly instead
        // of reading a missing value.
        return b->titleForState(ControlState::Normal).value_or("");
    }
    std::shared_ptr<QuestionView> alert() {
        // The last in the list is taken as the current alert. The result is null when none is
        // showing, which some tests rely on.
        auto all = QuestionView::showing();
        return all.empty() ? nullptr : all.back();
    }
    // Runs the clock and what threads posted until done holds.
    bool runUntil(std::function<bool()> const& done, double seconds = 60) {
        // The limit is in real time, while the shell's clock moves 0.02 s a turn. Worker threads
        // need real time to get on, which the short sleep gives them. A condition that already
        // holds returns true without moving the clock.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            shell.step(0.02);
            platform::runloop::RunLoop::main().runDue();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool decksStoppedAndEmpty() {
        // One deck that can play, or still has friction on, is enough to fail this.
        for (auto const& d : engine().tracks())
            if (d->canPlay() || d->frictionOn())
                return false;
        return true;
    }

    // Declared before the shell, so it is made earlier and released later than the shell whose
    // panel listens to it.
    std::shared_ptr<RouteDouble> route = std::make_shared<RouteDouble>();
    screens_test::ShellRig shell;
};

// The sign comes from the truncated number, not from the input: 1.9 gives "+1" where rounding
// would give "+2", and both 0.7 and -0.7 give a bare "0".
TEST(SettingsLevels, LabelsTruncateTowardZero) {
    struct {
        float dB;
        char const* text;
    } const cases[] = {{-15, "-15"}, {15, "+15"}, {0.7f, "0"}, {-0.7f, "0"}, {1.9f, "+1"}, {-1.9f, "-1"},
                       {1, "+1"},    {-1, "-1"},  {0, "0"},    {0.99f, "0"}, {-0.99f, "0"}};
    for (auto const& c : cases)
        EXPECT_EQ(SettingsViewController::getValueAsString(c.dB), c.text) << c.dB;
}

TEST_F(Settings, SliderEndsSetFifteenDecibelsEachWay) {
    engine().setOutputMode(0);  // the headphone slider is usable
    open();
    struct Row {
        std::shared_ptr<UXLevelCursor> slider;
        std::shared_ptr<Label> value;
        std::function<float()> level;
    };
    // The three sliders go through the same drags. Each row pairs a slider with its label and with
    // the engine level it should set.
    for (auto const& row : {Row{panel().levelMicSlider(), panel().levelMicValue(), [&] { return engine().levelMic(); }},
                            Row{panel().levelOutSlider(), panel().levelOutValue(), [&] { return engine().levelOut(); }},
                            Row{panel().levelHPSlider(), panel().levelHPValue(), [&] { return engine().levelHP(); }}}) {
        auto& s = *row.slider;
        tap(s);  // scrolls it into sight; a tap beside the cursor does not move it
        auto drag = [&](float to) {
            shell.step(0.5);  // no double tap
            // The drag has to start on the cursor itself, which is taken 7 points past the
            // slider's current position.
            Point at = s.convertPointToView({s.currentValue() + 7, 12}, nullptr);
            Point end = s.convertPointToView({to, 12}, nullptr);
            shell.window().touchDown(1, at);
            // A stop halfway comes before the end point, so the cursor is moved like a finger
            // would move it rather than in one jump.
            shell.window().touchMove(1, {(at.x + end.x) / 2, at.y});
            shell.window().touchMove(1, end);
            shell.window().touchUp(1, end);
        };
        // Both targets lie well outside the slider, -400 to its left and 600 to its right, so the
        // level must stop at the ends of its range, -15 and +15.
        drag(-400);
        EXPECT_FLOAT_EQ(row.level(), -15);
        EXPECT_EQ(row.value->text(), "-15");
        drag(600);
        EXPECT_FLOAT_EQ(row.level(), 15);
        EXPECT_EQ(row.value->text(), "+15");
    }
    // The bar under each slider repeats its position.
    EXPECT_FLOAT_EQ(panel().levelHPSliderDisplay()->value(), 1.0f);
}

TEST_F(Settings, OutputModeCyclesWithItsChannelsAndTheHeadphoneControls) {
    // Mode 0 is "DJ", the last row of the table, so three presses go through FULL and SPLIT and
    // come back to it.
    engine().setOutputMode(0);
    open();
    auto& p = panel();
    struct {
        char const *mode, *left, *right;
        bool headphones;
    } const steps[] = {{"FULL", "L: Main Output L", "R: Main Output R", false},
                       {"SPLIT", "L: Deck A Output", "R: Deck B Output", false},
                       {"DJ", "L: Main Output", "R: Headphone", true}};
    EXPECT_EQ(title(p.outputMode()), "DJ");
    for (auto const& s : steps) {
        SCOPED_TRACE(s.mode);
        tap(*p.outputMode());
        EXPECT_EQ(title(p.outputMode()), s.mode);
        EXPECT_EQ(p.outputModeLeftTitle()->text(), s.left);
        EXPECT_EQ(p.outputModeRightTitle()->text(), s.right);
        // All six headphone views are dimmed together; half opacity marks them as out of use.
        for (View* v : std::initializer_list<View*>{p.levelHPMeterTitle().get(), p.levelHPMeter().get(),
                                                    p.levelHPValueTitle().get(), p.levelHPValue().get(),
                                                    p.levelHPSlider().get(), p.levelHPSliderDisplay().get()})
            EXPECT_FLOAT_EQ(v->alpha(), s.headphones ? 1.0f : 0.5f);
        EXPECT_EQ(p.levelHPSlider()->isEnabled(), s.headphones);
        // A disabled slider takes no drag.
        shell.step(0.5);
        float const before = engine().levelHP();
        auto& hp = *p.levelHPSlider();
        Point a = hp.convertPointToView({hp.currentValue() + 7, 12}, nullptr);
        shell.window().touchDown(1, a);
        shell.window().touchMove(1, {a.x + 80, a.y});
        shell.window().touchUp(1, {a.x + 80, a.y});
        // The same drag is expected to change the level in DJ mode. That shows the touch does land
        // on the cursor, so the unchanged level in the other two modes is due to the disabled
        // slider.
        EXPECT_EQ(engine().levelHP() != before, s.headphones);
    }
}

TEST_F(Settings, TempoRangeCyclesFromTheButtonsOwnValue) {
    engine().setBPMRange(50);
    open();
    EXPECT_EQ(title(panel().BPMRange()), "50%");
    // The first press gives 16 and not 60: the step starts from the button's own value, not from
    // the 50 in the model and in the title. After 100 the cycle goes on from 8.
    int const cycle[] = {16, 20, 30, 40, 50, 60, 70, 80, 90, 100, 8, 16, 20};
    for (int expected : cycle) {
        tap(*panel().BPMRange());
        EXPECT_EQ(engine().BPMRange(), expected);
        EXPECT_EQ(title(panel().BPMRange()), std::to_string(expected) + "%");
    }
    EXPECT_EQ(SettingsViewController::nextBPMRange(100), 8);
    // Values off the cycle move on as well. 8.5 is already past 8 and so goes to 20 rather than
    // 16, while 95.5 loses its fraction and gains ten, which makes 105.
    EXPECT_EQ(SettingsViewController::nextBPMRange(8.5f), 20);
    EXPECT_EQ(SettingsViewController::nextBPMRange(95.5f), 105);  // "truncated", then 8 from there
}

TEST_F(Settings, EverySwitchAndThreeWayButtonWritesTheModelsNextValue) {
    auto& c = shell.center();
    auto& e = engine();
    using Titles = std::vector<std::string>;
    Titles const onOff{"OFF", "ON"};
    // A control is described by how to find its button, how to read its value from the model, and
    // its titles. The number of titles also tells a switch (2) from a three-way button (3).
    struct Control {
        char const* name;
        std::function<std::shared_ptr<UXButton>()> button;
        std::function<int()> value;
        Titles titles;
    };
    auto& p = panel();
    p.view();  // the outlets
    std::vector<Control> const controls = {
        {"viewLock", [&] { return p.viewLock(); }, [] { return AppCenter::viewLockMode() ? 1 : 0; }, onOff},
        {"crossfaderCurve",
         [&] { return p.crossfaderCurve(); },
         [&] { return e.crossFaderCurve(); },
         {"CLASSIC", "CUT", "S"}},
        {"crossfaderEq", [&] { return p.crossfaderEq(); }, [&] { return e.crossFaderCut(); }, {"OFF", "BASS", "HIGH"}},
        {"crossfaderPlay", [&] { return p.crossfaderPlay(); }, [&] { return e.crossFaderPlay(); }, onOff},
        {"trackEnd", [&] { return p.trackEnd(); }, [&] { return e.trackEndMode(); }, {"STOP", "NEXT", "LOOP"}},
        {"autoLevel", [&] { return p.autoLevel(); }, [&] { return e.autoLevel(); }, onOff},
        {"autoBPM", [&] { return p.autoBPM(); }, [&] { return e.autoBPM(); }, onOff},
        {"inputXSync", [&] { return p.inputXSync(); }, [&] { return e.inputXSyncMode(); }, onOff},
        {"digitalDeck", [&] { return p.digitalDeck(); }, [&] { return c.digitalDeckMode(); }, onOff},
        {"waveformRectified", [&] { return p.waveformRectified(); }, [&] { return c.waveformRectifiedMode(); }, onOff},
        {"autoPlay", [&] { return p.autoPlay(); }, [&] { return e.autoPlay(); }, onOff},
        {"fullAlbumArtwork", [&] { return p.fullAlbumArtwork(); }, [&] { return c.fullAlbumArtworkMode(); }, onOff},
        {"retainSettings", [&] { return p.retainSettings(); }, [&] { return c.retainSettingsMode(); }, onOff},
        {"autoSleep", [&] { return p.autoSleep(); }, [&] { return c.autoSleepMode(); }, onOff},
        {"backgroundAudio", [&] { return p.backgroundAudio(); }, [&] { return c.backgroundAudioMode(); }, onOff},
        {"cueToTheBeat", [&] { return p.cueToTheBeat(); }, [&] { return e.cueToTheBeat(); }, onOff},
        {"enableBuiltInMic", [&] { return p.enableBuiltInMic(); }, [&] { return e.enableBuiltInMic(); }, onOff},
        {"songSwitchWarning", [&] { return p.songSwitchWarning(); }, [&] { return e.songSwitchWarning(); }, onOff},
        {"tapCorrectBpm", [&] { return p.tapCorrectBpm(); }, [&] { return e.tapCorrectBpm(); }, onOff},
    };
    // A three-way value of 2 or more steps to 0, a switch's non-zero to 0.
    e.setTrackEndMode(7);
    e.setAutoLevel(5);
    open();
    for (auto const& k : controls) {
        SCOPED_TRACE(k.name);
        auto const b = k.button();
        ASSERT_TRUE(b);
        int const n = int(k.titles.size());
        // One press more than there are values, so that each control also wraps round.
        for (int press = 0; press < n + 1; ++press) {
            int const before = k.value();
            tap(*b);
            // The expected value is worked out from the model's value before the press. From 7 the
            // track end goes 0, 1, 2, 0; from 5 the auto level goes 0, 1, 0.
            int const want = n == 2 ? (before == 0 ? 1 : 0) : (before >= 2 ? 0 : before + 1);
            EXPECT_EQ(k.value(), want);
            // The value doubles as the index into the titles, so their order in the table matters.
            EXPECT_EQ(title(b), k.titles[std::size_t(want)]);
        }
    }
    // Hidden and without effect.
    EXPECT_TRUE(p.soundCloudSettings()->isHidden());
    EXPECT_TRUE(p.soundCloudSettings()->allControlEvents() == 0);
}

TEST_F(Settings, ClosingSavesEvenUnchangedAndOpeningShowsTheModel) {
    fs::path const file = AppCenter::pathForSettings();
    open();
    close();
    ASSERT_TRUE(fs::exists(file));
    // With the file gone, a save that depended on something having changed would leave it missing
    // after the second close.
    fs::remove(file);
    open();
    close();
    EXPECT_TRUE(fs::exists(file)) << "written again with nothing changed";

    // Changed while the panel was closed: shown as soon as it opens.
    engine().setTrackEndMode(2);
    // Chosen off a whole number: the label truncates it to "+1" while the slider keeps the exact
    // place, (1.9 + 15) / 30, about 0.563.
    engine().setLevelOut(1.9f);
    engine().setOutputMode(1);
    shell.center().setDigitalDeckMode(1);
    open();
    EXPECT_EQ(title(panel().trackEnd()), "LOOP");
    EXPECT_EQ(panel().levelOutValue()->text(), "+1");
    EXPECT_NEAR(panel().levelOutSlider()->value(), (1.9f + 15) / 30, 0.01);
    EXPECT_EQ(title(panel().outputMode()), "FULL");
    EXPECT_EQ(title(panel().digitalDeck()), "ON");
    // And a press still writes the file at the next close, read back by the model.
    tap(*panel().crossfaderCurve());
    close();
    // The value in memory is set back to 0 after the save, so the 1 found after loading can have
    // come from the file alone.
    engine().setCrossFaderCurve(0);
    shell.center().loadSettings();
    EXPECT_EQ(engine().crossFaderCurve(), 1);
}

TEST_F(Settings, BackupAsksThenWritesAndTellsTheResult) {
    fs::path const backup = shell.center().songsDatabase()->backupZipPath();
    open();
    // A song must be loaded first, or finding the decks empty below would prove nothing.
    ASSERT_TRUE(engine().trackA()->canPlay());

    // "No": nothing written, and the decks stay stopped and empty.
    panel().backupSongMetadataCreate();
    // The decks are emptied as soon as the question is asked, before it is answered.
    EXPECT_TRUE(decksStoppedAndEmpty());
    auto a = alert();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title(), "Songs Metadata Backup");
    EXPECT_EQ(a->message(), "Save Songs Metadata Backup File in the Velmora File Sharing on iTunes ?");
    EXPECT_EQ(a->buttonTitles(), (std::vector<std::string>{"No", "Yes"}));
    a->pressButtonAtIndex(0);
    // Time for the alert to fade away, after which none may be listed.
    shell.step(1.0);
    EXPECT_TRUE(decksStoppedAndEmpty());
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(alert(), nullptr);

    // "Yes": after a short delay the backup is in Documents.
    panel().backupSongMetadataCreate();
    alert()->pressButtonAtIndex(1);
    // Checked before the clock moves: the press itself writes nothing, the work waits for the
    // delay.
    EXPECT_FALSE(fs::exists(backup));
    shell.step(SettingsViewController::kBackupDelay + 0.01);
    EXPECT_TRUE(fs::exists(backup));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "Songs Metadata Backup file stored in the Velmora File Sharing on iTunes.");
    EXPECT_EQ(alert()->buttonTitles(), std::vector<std::string>{"Done"});
    alert()->pressButtonAtIndex(0);

    // A second backup asks to replace the first.
    panel().backupSongMetadataCreate();
    // The wording depends on the backup file written just above, so this part has to come after
    // the "Yes" part.
    EXPECT_EQ(alert()->message(), "Songs Metadata Backup file already stored. Replace it?");
    alert()->pressButtonAtIndex(0);
}

TEST_F(Settings, RestoreTellsWhatHappenedAndRefusesAHostileArchive) {
    fs::path const backup = shell.center().songsDatabase()->backupZipPath();
    open();
    // No backup has been made in this test yet, so the restore has nothing to read and says so;
    // the decks are emptied all the same.
    panel().backupSongMetadataRestore();
    EXPECT_TRUE(decksStoppedAndEmpty());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Songs Metadata Backup");
    EXPECT_EQ(alert()->message(), "Songs Metadata Backup file not present in Velmora File Sharing on iTunes.");
    alert()->pressButtonAtIndex(0);

    // A record of our own, backed up and restored.
    fs::path const songs = DJSongsDatabase::songsDataPath();
    fs::create_directories(songs);
    orbel::test::writeBytes(songs / "12.s", "<song>kept</song>");
    panel().backupSongMetadataCreate();
    alert()->pressButtonAtIndex(1);
    // Past the backup delay, so the file is written and the alert dismissed next is the one
    // telling the result.
    shell.step(0.2);
    alert()->pressButtonAtIndex(0);
    panel().backupSongMetadataRestore();
    EXPECT_EQ(alert()->message(), "Songs Metadata Backup restored from Velmora File Sharing on iTunes.");
    alert()->pressButtonAtIndex(0);
    EXPECT_EQ(orbel::test::readBytes(songs / "12.s"), "<song>kept</song>");

    // An archive reaching out of the folder is refused whole.
    fs::remove(backup);
    zipFile zip = zipOpen64(backup.c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zip);
    // The first entry has a harmless name that already exists, the second climbs out of the
    // folder. An unpacking that stopped at the second would have overwritten 12.s with "evil" by
    // then, so the unchanged contents below show that the names are checked before anything is
    // written.
    for (char const* name : {"12.s", "../escaped.s"}) {
        zip_fileinfo info{};
        ASSERT_EQ(
            zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION),
            ZIP_OK);
        zipWriteInFileInZip(zip, "evil", 4);
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's directory at the end of the file; without it the restore would
    // fail for being unreadable and not for the entry's name.
    zipClose(zip, nullptr);
    panel().backupSongMetadataRestore();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "Errors restoring Songs Metadata Backup file from Velmora File Sharing on iTunes.");
    alert()->pressButtonAtIndex(0);
    EXPECT_EQ(orbel::test::readBytes(songs / "12.s"), "<song>kept</song>");
    EXPECT_FALSE(fs::exists(songs.parent_path() / "escaped.s"));
}

TEST_F(Settings, AnalysisOfAnEmptyLibraryEmptiesTheDecksAndShowsNothing) {
    open();
    ASSERT_TRUE(engine().trackA()->canPlay());
    // This library has no songs, so the decks are emptied but there is nothing to show progress
    // for.
    tap(*panel().backgroundAnalysis());
    EXPECT_TRUE(decksStoppedAndEmpty());
    EXPECT_EQ(ModalProgressPanel::shared()->viewController(), nullptr);
    // Longer than the 0.3 and 0.5 s after which the decks reopen when an analysis does report its
    // end.
    shell.step(1.0);
    EXPECT_FALSE(engine().trackA()->canPlay()) << "no end reported, so nothing reopens";
}

// The same shell with two songs of 3 s in the library, which gives the analysis something to work
// through and both decks something to reopen.
class SettingsWithSongs : public Settings {
protected:
    SettingsWithSongs()
        : Settings([](model_test::ModelRig& rig) {
              using orbel::test::SongFormat;
              rig.addSong("a.flac", {SongFormat::Flac, 3.0}, {"One", "X", "Album", "", 1});
              rig.addSong("b.flac", {SongFormat::Flac, 3.0, 2, 220.0}, {"Two", "X", "Album", "", 2});
              rig.scanLibrary();
          }) {}
};

TEST_F(SettingsWithSongs, AnalysisShowsTheDialogUntilDoneIsPressedThenReopensTheDecks) {
    open();
    tap(*panel().backgroundAnalysis());
    auto const& dialog = ModalProgressPanel::shared();
    // A copy is held, because the checks go on after the dialog has let go of its controller.
    auto shown = dialog->viewController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->view()->superview(), panel().view());
    EXPECT_EQ(shown->titleText()->text(), "iPod Library Analysis");
    EXPECT_EQ(shown->cancelButton()->titleForState(ControlState::Normal), "Stop");
    // The button's title turning from "Stop" to "Done" is the sign that the analysis has ended;
    // the work needs real time, hence runUntil and not a plain step.
    ASSERT_TRUE(runUntil([&] { return shown->cancelButton()->titleForState(ControlState::Normal) == "Done"; }));
    EXPECT_EQ(shown->description()->text(), "");
    EXPECT_EQ(shown->operation()->text(), "(2 / 2) Two");

    // The end told the panel once: the decks reopen their songs at 0.3 and 0.5 s.
    shell.step(0.25);
    EXPECT_FALSE(engine().trackA()->canPlay());
    // 0.35 s since the end: past deck A's 0.3 but short of deck B's 0.5. The timer just starts the
    // opening, so the deck is then waited for.
    shell.step(0.1);
    EXPECT_TRUE(shell.rig.pumpUntil([&] { return engine().trackA()->canPlay(); }));
    EXPECT_FALSE(engine().trackB()->canPlay());
    // 0.55 s since the end, so deck B's turn has come too.
    shell.step(0.2);
    EXPECT_TRUE(shell.rig.pumpUntil([&] { return engine().trackB()->canPlay(); }));

    // Still there with "Done", several seconds on, until pressed.
    shell.step(5.0);
    EXPECT_EQ(dialog->viewController(), shown);
    // The press is the second report: emptied decks reopen again.
    engine().clearAndStopDecks();
    Point p = shown->cancelButton()->convertPointToView({5, 5}, nullptr);
    shell.window().touchDown(1, p);
    shell.window().touchUp(1, p);
    EXPECT_EQ(dialog->viewController(), nullptr);
    // Covers both reopening delays and the dialog's fade. The controller is given up at the press,
    // but its view stays in the panel until the fade is over.
    shell.step(0.6);
    EXPECT_EQ(shown->view()->superview(), nullptr);
    EXPECT_TRUE(shell.rig.pumpUntil([&] { return engine().trackA()->canPlay() && engine().trackB()->canPlay(); }));
}

TEST_F(Settings, LiveWhileOpenFrameRateMetersAndRoute) {
    auto& main = shell.main();
    // The panel is toggled here and not through open(), because the next checks look at it while
    // it is still sliding in.
    shell.main().toggleSettingsPanel();
    shell.step(0.02);
    // The interval counts display frames per update: 1 is the full rate, 2 is half of it.
    EXPECT_EQ(main.currentDisplayLinkInterval(), 1) << "the panel keeps the full rate from its slide-in";
    EXPECT_EQ(engine().metersDelegate(), &panel());
    shell.step(0.5);

    // The meters follow the model every frame.
    panel().levelOutMeter()->setValue(0.8f);
    shell.step(0.05);
    EXPECT_FLOAT_EQ(panel().levelOutMeter()->value(), 0.0f);

    // The route text follows the route.
    EXPECT_EQ(panel().inputRoute()->text(), "Input: None");
    // The new text is expected without a step of the clock, so it has to come from the listener
    // and not from the frame updates.
    route->change("HeadsetInOut");
    EXPECT_EQ(panel().inputRoute()->text(), "Input: Headset jack");

    // A drag halves the rate until the deceleration ends.
    auto& scroll = *panel().scrollView();
    Point a = scroll.convertPointToView({160, 300}, nullptr);
    shell.window().touchDown(1, a);
    // Six moves of 30 points in 0.06 s make a quick drag of 180 points, so the content still has
    // speed when the finger lifts at that same point.
    for (int i = 1; i <= 6; ++i) {
        shell.step(0.01);
        shell.window().touchMove(1, {a.x, a.y - 30.0f * float(i)});
    }
    EXPECT_EQ(main.currentDisplayLinkInterval(), 2);
    shell.window().touchUp(1, {a.x, a.y - 180});
    // The finger is up but the content is still gliding, which keeps the rate halved.
    EXPECT_EQ(main.currentDisplayLinkInterval(), 2);
    shell.step(5.0);
    EXPECT_EQ(main.currentDisplayLinkInterval(), 1);

    // Closed: no meters, no route changes, the base rate back.
    close();
    EXPECT_EQ(engine().metersDelegate(), nullptr);
    EXPECT_TRUE(route->listeners.empty());
    // Nobody listens any more, so the label keeps the text it had when the panel closed.
    route->change("Speaker");
    EXPECT_EQ(panel().inputRoute()->text(), "Input: Headset jack");
    EXPECT_EQ(main.currentDisplayLinkInterval(), 1);
}

}  // namespace
