// The recordings browser opened by the mixer model on the launched shell:
// recording under a typed name, the names it refuses, rename, preview,
// two-step delete, edit mode and closing.
#include "BrowserRig.h"

#include "pymo/AudioFile.h"

#include <fstream>

#include <gtest/gtest.h>

using browser_test::BrowserRig;
using browser_test::names;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The whole life of a recording runs through one rig here: started in a browser that closes
// itself, watched and stopped in a second one. The recording outlives the first browser, so its
// state cannot hang on that object.
TEST(DJRB_MainViewController, RecordsUnderTheTypedNameThenClosesASecondLater) {
    BrowserRig r;
    r.addRecording("Zed", 1);
    auto b = r.open();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->list()->selected(), -1) << "no current name: no row";
    r.tap(*b->recordButton());
    EXPECT_EQ(b->recordButton()->value(), 1.0f) << "lit while the name is asked";
    auto e = r.editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->fakeTitleField()->text(), "New recording name");
    EXPECT_EQ(e->accessoryEditText()->text(), "Recording A");
    e.reset();
    // The typed ".mix" is cut off: the list shows "Party" and the sound goes to Party.wav. An
    // accepted name also closes the editor.
    ASSERT_TRUE(r.enterName("Party.mix"));
    EXPECT_FALSE(r.editorShows());
    EXPECT_TRUE(fs::exists(r.file("Party.wav")));
    EXPECT_EQ(names(r.db()), (Strings{"Party", "Zed"}));
    // The item is listed as soon as recording starts, with no length yet; stopping fills it in.
    EXPECT_EQ(r.db().list()[0]->duration(), "00:00:00");
    EXPECT_EQ(r.db().currentName(), "Party");
    EXPECT_EQ(b->list()->selected(), 0);
    EXPECT_TRUE(b->isRecording());
    EXPECT_FALSE(b->recordingHider()->isHidden());
    EXPECT_FALSE(b->editToggle()->isEnabled());
    // Only a weak pointer stays behind, so its expiry shows that nothing holds the browser any
    // more once it has closed.
    std::weak_ptr<DJRB_MainViewController> weak = b;
    b.reset();
    // Stops 0.1 s short of the delay, where the browser must still be open; the next step of 0.1 s
    // reaches it.
    r.step(DJRB_MainViewController::kCloseAfterStart - 0.1);
    EXPECT_FALSE(weak.lock()->isClosed());
    r.step(0.1);
    // Expiry is asked first because lock() on an expired pointer gives null. Closed but still
    // sliding away is equally right at this moment.
    EXPECT_TRUE(weak.expired() || weak.lock()->isClosed());
    r.step(0.5);
    EXPECT_TRUE(weak.expired()) << "closed and slid away";
    EXPECT_EQ(r.shell.center().panelOpenCounter(), 0);

    // Reopened while the mix records: the row, the running time, the cover.
    ASSERT_TRUE(r.pump(44100 + 128));
    b = r.open();
    EXPECT_EQ(b->list()->selected(), 0);
    EXPECT_TRUE(b->isRecording());
    // The row is held from here on, so the later duration check sees the same label being
    // refreshed and not a newly built one.
    auto row = r.row(0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->selectorRecButton()->isHidden());
    EXPECT_EQ(row->playButton()->alpha(), 0.0f) << "no preview while recording";
    // 44100 + 128 = 44228 frames are a little over one second at 44100 Hz, so the label shows 1.
    EXPECT_EQ(row->durationLabel()->text(), "00:00:01");
    ASSERT_TRUE(r.pump(44100));
    // Pumping sound alone does not change the label; a timer refreshes it, so the clock has to
    // pass one interval. By now 88328 frames have run, just over 2 s.
    r.step(DJRB_MainViewController::kRecordingTimeInterval + 0.01);
    EXPECT_EQ(row->durationLabel()->text(), "00:00:02");
    EXPECT_FALSE(b->editToggle()->isEnabled());
    // The hider lies over the list while recording and swallows the tap, so neither the selection
    // nor the current name may move to "Zed".
    r.tap(*r.row(1)->fileName());  // under the hider
    EXPECT_EQ(b->list()->selected(), 0);
    EXPECT_EQ(r.db().currentName(), "Party");

    // Recording again stops it: the list holds the WAV's whole seconds.
    ASSERT_TRUE(r.pump(22050));
    r.tap(*b->recordButton());
    EXPECT_FALSE(b->isRecording());
    EXPECT_TRUE(b->recordingHider()->isHidden());
    EXPECT_EQ(b->recordButton()->value(), 0.0f);
    Pymo::AudioFile wav;
    ASSERT_TRUE(wav.Open(r.file("Party.wav").c_str()));
    // 44228 + 44100 + 22050 = 110378 frames, about 2.5 s. The integer division cuts this to 2, and
    // the list below must agree, not round up to 3.
    long const whole = long(wav.DurationFrames() / 44100);
    EXPECT_EQ(whole, 2);
    EXPECT_EQ(orbel::test::readAll(r.db().listXmlPath()),
              "<performanceRecordings><list><item><name>Party</name><duration>00:00:02</duration></item>\n"
              "<item><name>Zed</name><duration>00:00:01</duration></item>\n</list></performanceRecordings>");
    EXPECT_TRUE(b->editToggle()->isEnabled());
    EXPECT_EQ(r.row(0)->playButton()->alpha(), 1.0f);
}

// One editor stays open through all the refusals, so each case is another try in the same field.
// The listed name is in lower case, which makes the two "existing" cases depend on a comparison
// that ignores case.
TEST(DJRB_MainViewController, NamesThatCannotBeRecordingsAreRefusedAndTheEditorStays) {
    BrowserRig r;
    r.addRecording("recording a", 1);
    auto b = r.open();
    struct Case {
        char const* text;
        char const* alert;  // none: refused silently
    };
    // Both strings are named variables because the table keeps only their c_str() pointers, which
    // must stay valid through the loop.
    std::string const control = std::string("x") + char(1) + "y";
    std::string const tooLong = std::string(300, 'x') + ".mix";
    // The suffix is cut before the name is judged: ".mix" ends up like the empty name and is
    // refused silently, and "RECORDING A.wav" collides with "recording a". The bytes C3 28 are
    // broken UTF-8, as 28 cannot continue the sequence that C3 begins. The long name still has 300
    // characters without its suffix.
    Case const cases[] = {
        {"a/b", DJRB_MainViewController::kNotAllowedMessage},
        {"it's", DJRB_MainViewController::kNotAllowedMessage},
        {"say \"hi\"", DJRB_MainViewController::kNotAllowedMessage},
        {"C:\\x", DJRB_MainViewController::kNotAllowedMessage},
        {control.c_str(), DJRB_MainViewController::kNotAllowedMessage},
        {"..x", DJRB_MainViewController::kNotAllowedMessage},
        {"\xC3\x28.mix", DJRB_MainViewController::kNotAllowedMessage},
        {tooLong.c_str(), DJRB_MainViewController::kNotAllowedMessage},
        {".mix", nullptr},
        {"", nullptr},
        {"Recording A", DJRB_MainViewController::kExistingMessage},
        {"RECORDING A.wav", DJRB_MainViewController::kExistingMessage},
    };
    r.tap(*b->recordButton());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(r.enterName(c.text));
        // Expects exactly this case's alert, so taking the alerts must also empty the store;
        // otherwise the messages of earlier cases would pile up.
        EXPECT_EQ(BrowserRig::takeAlerts(), c.alert ? Strings{c.alert} : Strings{});
        EXPECT_TRUE(r.editorShows()) << "another try";
        EXPECT_FALSE(b->isRecording());
    }
    EXPECT_EQ(names(r.db()), Strings{"recording a"});

    // A folder where the WAV would go: the recorder cannot start.
    fs::create_directories(r.file("Party.wav"));
    ASSERT_TRUE(r.enterName("Party"));
    EXPECT_EQ(BrowserRig::takeAlerts(), Strings{DJRB_MainViewController::kCreateErrorMessage});
    EXPECT_TRUE(r.editorShows());
    // A start that fails must leave no item behind, or the list would show a recording that has no
    // sound.
    EXPECT_EQ(names(r.db()), Strings{"recording a"});

    // Blanks make a name.
    ASSERT_TRUE(r.enterName("   "));
    EXPECT_FALSE(r.editorShows());
    // The blanks are kept, not trimmed, and sort before the letters.
    EXPECT_EQ(names(r.db()), (Strings{"   ", "recording a"}));
    EXPECT_TRUE(fs::exists(r.file("   .wav")));
    r.tap(*b->recordButton());  // stops it
    EXPECT_FALSE(b->isRecording());
}

// The current name is "Beta" while row 0 is renamed, so a rename that wrongly touched the current
// name or the wrong row would show.
TEST(DJRB_MainViewController, RenameMovesTheFilesAndKeepsTheCurrentName) {
    BrowserRig r;
    r.addRecording("Alpha", 1);
    r.addRecording("Beta", 1);
    r.db().setCurrentName("Beta");
    auto b = r.open();
    EXPECT_EQ(b->list()->selected(), 1);
    b->onToggleEdit();
    r.step(0.3);
    EXPECT_EQ(b->list()->selected(), -1) << "edit mode clears the selection";
    // In edit mode a tap on the name selects the row and also opens the editor, filled with the
    // old name.
    r.tap(*r.row(0)->fileName());
    EXPECT_EQ(b->list()->selected(), 0);
    EXPECT_EQ(r.db().currentName(), "Alpha");
    // The tap has just made "Alpha" current. Setting "Beta" again lets the check after the rename
    // tell an untouched current name from one that followed the row.
    r.db().setCurrentName("Beta");
    auto e = r.editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->accessoryEditText()->text(), "Alpha");
    e.reset();

    // Differs from the row's own name in case only. It is neither taken as a rename nor reported
    // as a clash; the editor just stays.
    ASSERT_TRUE(r.enterName("alpha"));
    EXPECT_TRUE(BrowserRig::takeAlerts().empty()) << "its own name, any case: no message";
    EXPECT_TRUE(r.editorShows());
    ASSERT_TRUE(r.enterName("it's"));
    EXPECT_EQ(BrowserRig::takeAlerts(), Strings{DJRB_MainViewController::kNotAllowedMessage});
    EXPECT_TRUE(r.editorShows());

    ASSERT_TRUE(r.enterName("Zed & Co.mix"));
    EXPECT_FALSE(r.editorShows());
    // In sorted order "Zed & Co" would come after "Beta", yet the row keeps index 0, so the row
    // numbers on screen stay right.
    EXPECT_EQ(names(r.db()), (Strings{"Zed & Co", "Beta"})) << "renamed where it stands";
    EXPECT_TRUE(fs::exists(r.file("Zed & Co.wav")));
    EXPECT_FALSE(fs::exists(r.file("Alpha.wav")));
    EXPECT_NE(orbel::test::readAll(r.db().listXmlPath()).find("<name>Zed &amp; Co</name>"), std::string::npos);
    EXPECT_EQ(r.db().currentName(), "Beta");
    EXPECT_EQ(r.row(0)->fileName()->text(), "Zed & Co");
}

// At most one row previews at a time, and previewingElement() is -1 when none does. The sound
// comes from sampler sample 9, so each stop is checked twice: in the browser's state and in the
// engine.
TEST(DJRB_MainViewController, PreviewPlaysOneRowUntilItsEndOrTheNextAction) {
    BrowserRig r;
    r.addRecording("Alpha", 1);
    r.addRecording("Beta", 1);
    // Beta has its export too, twice as long: the preview plays that one.
    engine_test::WriteConstantWav(r.file("Beta.m4a"), 2 * 44100, 0.25f);
    auto b = r.open();
    auto& dsp = *r.engine().getDspEngine();
    // Looks the row up at each call, so no row object is kept across edit mode and other changes
    // of the list.
    auto play = [&](int row) { r.tap(*r.row(row)->playButton()); };

    play(0);
    EXPECT_EQ(b->previewingElement(), 0) << "the first tap, row 0 too";
    EXPECT_EQ(r.row(0)->playButton()->value(), 1.0f);
    EXPECT_TRUE(dsp.SamplerSampleIsPlaying(9));
    play(0);
    EXPECT_EQ(b->previewingElement(), -1);
    EXPECT_EQ(r.row(0)->playButton()->value(), 0.0f);
    EXPECT_FALSE(dsp.SamplerSampleIsPlaying(9));

    play(1);
    // At 1.5 s the 1 s WAV would be over but the 88200 frames of the .m4a are not; the next step
    // reaches 2.1 s, past both.
    r.step(1.5);
    EXPECT_EQ(b->previewingElement(), 1) << "the .m4a's 2 s, not the .wav's 1 s";
    r.step(0.6);
    EXPECT_EQ(b->previewingElement(), -1) << "ended by its timer";
    EXPECT_FALSE(dsp.SamplerSampleIsPlaying(9));

    play(0);
    play(1);
    EXPECT_EQ(b->previewingElement(), 1) << "one row at a time";
    EXPECT_EQ(r.row(0)->playButton()->value(), 0.0f);
    b->onToggleEdit();
    EXPECT_EQ(b->previewingElement(), -1) << "edit stops it";
    b->onToggleEdit();
    // Lets the animation out of edit mode finish; in edit mode the play buttons are faded out.
    r.step(0.3);
    play(0);
    r.tap(*b->recordButton());
    EXPECT_EQ(b->previewingElement(), -1) << "record stops it";
    auto e = r.editor();
    ASSERT_TRUE(e);
    // The record tap opened the name editor, which has to go before a row can be played again. The
    // following step gives it time to leave the screen.
    e->cancelEdit();
    r.step(0.6);
    EXPECT_FALSE(r.editorShows());
    EXPECT_EQ(b->recordButton()->value(), 0.0f) << "the cancel puts the button out";
    play(0);
    EXPECT_TRUE(dsp.SamplerSampleIsPlaying(9));
    r.tap(*b->backButton());
    EXPECT_EQ(b->previewingElement(), -1) << "close stops it";
    EXPECT_FALSE(dsp.SamplerSampleIsPlaying(9));
}

TEST(DJRB_MainViewController, ARecordingWithoutFilesPreviewsNothingAndEndsAtOnce) {
    BrowserRig r;
    r.addRecording("Gone", 5, false);
    fs::create_directories(r.db().folder());
    { std::ofstream(r.file("Bad.wav")) << "RIFF and nothing more"; }
    r.db().addOrReplaceItemNameWithDuration("Bad", 3);
    auto b = r.open();
    // "Bad" sorts before "Gone", so row 0 has a broken WAV and row 1 has no file. Both previews
    // must end within 0.05 s, whatever the listed lengths of 3 s and 5 s say.
    for (int row : {0, 1}) {
        r.tap(*r.row(row)->playButton());
        r.step(0.05);
        EXPECT_EQ(b->previewingElement(), -1) << row;
        EXPECT_EQ(r.row(row)->playButton()->value(), 0.0f);
    }
}

// Deleting takes two taps: the first arms the row, the second removes it from the list. The waits
// between them let each animation end before the next tap or check.
TEST(DJRB_MainViewController, TwoStepDeleteUnlistsAndRenumbersAndKeepsTheFiles) {
    BrowserRig r;
    for (char const* n : {"A", "B", "C"})
        r.addRecording(n, 1);
    auto b = r.open();
    EXPECT_FALSE(b->recordButton()->isHidden());
    b->onToggleEdit();
    r.step(0.3);
    EXPECT_TRUE(b->isRowEditing());
    EXPECT_TRUE(b->recordButton()->isHidden());
    EXPECT_FALSE(b->backButton()->isEnabled());
    EXPECT_EQ(b->editToggle()->titleForState(platform::ui::ControlState::Normal), "Done");

    // This is the row of "B". It is kept for both taps; after the delete, index 1 has to be looked
    // up again.
    auto row1 = r.row(1);
    r.tap(*row1->preDeleteButton());
    EXPECT_TRUE(row1->isEditing());
    r.step(0.3);
    r.tap(*row1->deleteButton());
    r.step(0.5);
    EXPECT_EQ(names(r.db()), (Strings{"A", "C"}));
    EXPECT_TRUE(fs::exists(r.file("B.wav"))) << "the files stay";
    EXPECT_EQ(b->list()->count(), 2);
    auto row = r.row(1);
    ASSERT_TRUE(row);
    // "C" stood at index 2. A row that kept its old number would act on the wrong item, or on one
    // past the end.
    EXPECT_EQ(row->elementIndex(), 1);
    EXPECT_EQ(row->fileName()->text(), "C");

    b->onToggleEdit();
    EXPECT_FALSE(b->recordButton()->isHidden());
    EXPECT_TRUE(b->backButton()->isEnabled());
    EXPECT_EQ(b->editToggle()->titleForState(platform::ui::ControlState::Normal), "Edit");
}

TEST(DJRB_ListItemViewController, ElementsStandAsTheModeAsks) {
    BrowserRig r;
    r.addRecording("A", 1);
    auto b = r.open();
    auto row = r.row(0);
    ASSERT_TRUE(row);
    // The offset is the distance from the element's resting place, as offsetX() reports it; 0
    // means at rest.
    struct Place {
        float alpha, offset;
    };
    // "edit" is the mode of the whole browser, "armed" the state of this one row after its first
    // delete tap. "turn" is the rotation of the pre-delete button in radians.
    struct Mode {
        char const* name;
        bool edit, armed;
        // name, duration, play, pre-delete, shadow, delete, export
        Place places[7];
        float turn;
    };
    // The order matters, since each mode is reached from the one before by at most one tap:
    // nothing, then edit, then arm. On entering edit mode the name moves right by 35 while the
    // pre-delete button comes in from -35; arming swaps export for delete.
    Mode const modes[] = {
        {"outside edit mode", false, false, {{1, 0}, {1, 0}, {1, 0}, {0, -35}, {0, -35}, {0, 100}, {0, 100}}, 0},
        {"edit mode", true, false, {{1, 35}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0}, {1, 0}}, 0},
        {"armed", true, true, {{1, 35}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}}, 1.5707964f},
    };
    for (auto const& m : modes) {
        SCOPED_TRACE(m.name);
        // Both switches are toggles, so they are used only when the state differs; a needless call
        // would undo the mode.
        if (m.edit != b->isRowEditing())
            b->onToggleEdit();
        if (m.armed != row->isEditing())
            r.tap(*row->preDeleteButton());
        r.step(0.3);
        platform::ui::View const* views[] = {row->fileName().get(),        row->durationLabel().get(),
                                             row->playButton().get(),      row->preDeleteButton().get(),
                                             row->preDeleteButtonShadow().get(), row->deleteButton().get(),
                                             row->exportButton().get()};
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(views[i]->alpha(), m.places[i].alpha);
            EXPECT_FLOAT_EQ(row->offsetX(*views[i]), m.places[i].offset);
        }
        auto const t = row->preDeleteButton()->transform();
        // In a rotation matrix a is the cosine and b the sine, so atan2(b, a) gives back the
        // angle: 0 unarmed, a quarter turn when armed.
        EXPECT_NEAR(std::atan2(t.b, t.a), m.turn, 1e-6);
    }
    b->onToggleEdit();
    r.step(0.3);
    EXPECT_FALSE(row->isEditing()) << "leaving edit mode disarms";
}

// Two closes compete: the one asked for here and the one the start has scheduled. The panel
// counter must come down only once.
TEST(DJRB_MainViewController, ACloseWithinTheSecondAfterAStartHidesAndReleasesOnce) {
    BrowserRig r;
    auto b = r.open();
    ASSERT_TRUE(b->doNewRecording("Party"));
    std::weak_ptr<DJRB_MainViewController> weak = b;
    b->closeBrowser();
    EXPECT_TRUE(b->isClosed());
    // With the test's own pointer gone, the weak one expires only if the pending delayed close
    // does not keep the browser alive.
    b.reset();
    r.step(0.5);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(r.shell.center().panelOpenCounter(), 0);
    r.step(1.0);  // past the delayed close
    // A second close would show here as a count other than 0.
    EXPECT_EQ(r.shell.center().panelOpenCounter(), 0);
    auto again = r.open();
    EXPECT_TRUE(again->isRecording()) << "the recording runs on";
    // Stops the recording, which closing the browser left running.
    again->onRecord();
}

}  // namespace
