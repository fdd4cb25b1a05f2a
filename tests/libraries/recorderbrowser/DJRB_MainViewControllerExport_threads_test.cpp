// Exporting from the recordings browser: a recording that has only its WAV
// is converted first through the dialog on the converter's thread; a cancel
// or a failed conversion keeps the WAV and leaves no M4A.
#include "BrowserRig.h"

#include "libraries/converter/AudioFormatConverterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressView.h"
#include "pymo/writer/ThreadAudioConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using browser_test::BrowserRig;
namespace fs = std::filesystem;

namespace {

// The software renderer draws on the main thread alone: its own threads'
// locking is not instrumented, so the race checker could not follow it.
[[maybe_unused]] int const kOneRenderThread = ::setenv("LP_NUM_THREADS", "0", 0);

// The titles of the sheets and alerts showing.
std::vector<std::string> shownTitles() {
    // An alert without a title still adds an empty string, so an empty result means that nothing
    // is showing at all.
    std::vector<std::string> out;
    for (auto const& q : platform::ui::QuestionView::showing())
        out.push_back(q->title().value_or(""));
    return out;
}
using Strings = std::vector<std::string>;

struct ExportRig : BrowserRig {
    std::shared_ptr<DJRB_MainViewController> openInEditMode() {
        auto b = open();
        b->onToggleEdit();
        step(0.3);
        return b;
    }
    // The tap goes through the window, so the row must be on screen; row() gives null otherwise.
    // The result is null when the export opened no dialog. A caller must drop the returned pointer
    // before waiting for the dialog to expire, since it keeps the dialog alive.
    std::shared_ptr<AudioFormatConverterController> exportRow(DJRB_MainViewController& b, int i) {
        tap(*row(i)->exportButton());
        return b.converterDialog().lock();
    }
    // Runs the dialog's polls until it ends; true when some poll showed the
    // bar part way.
    bool runDialog(std::weak_ptr<AudioFormatConverterController> const& dialog) {
        bool moving = false;
        step(AudioFormatConverterController::kStartDelay + 0.01);
        // The dialog polls on the test clock while the converter works in real time on its own
        // thread, so each round steps the clock and then sleeps 2 ms. The limit of 20000 rounds,
        // at least 40 s, ends a conversion that hangs.
        for (int i = 0; i < 20000 && !dialog.expired(); ++i) {
            step(AudioFormatConverterController::kPollInterval);
            // Locked for this block alone, so that the loop's own pointer doesn't keep the dialog
            // from expiring.
            if (auto d = dialog.lock()) {
                float const p = d->progressView()->progress();
                moving = moving || (p > 0 && p < 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return moving;
    }
};

TEST(DJRB_MainViewControllerExport, AWavOnlyRecordingConvertsFirstAndKeepsOnlyItsM4a) {
    ExportRig r;
    // Thirty seconds are 1,323,000 frames, work enough for some poll to find the bar between 0 and
    // 1.
    r.addRecording("Mix", 30);
    auto b = r.openInEditMode();
    auto dialog = r.exportRow(*b, 0);
    ASSERT_TRUE(dialog) << "no .m4a yet: the conversion dialog";
    EXPECT_EQ(dialog->view()->superview(), b->view());
    EXPECT_EQ(r.db().currentName(), "Mix");
    std::weak_ptr<AudioFormatConverterController> weak = dialog;
    // With this pointer gone, only the browser's side holds the dialog, and its end can be seen
    // through the weak one.
    dialog.reset();
    EXPECT_TRUE(shownTitles().empty()) << "no sheet before the conversion";
    EXPECT_TRUE(r.runDialog(weak)) << "the bar moves";
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(fs::exists(r.file("Mix.wav")));
    EXPECT_TRUE(fs::exists(r.file("Mix.m4a")));
    EXPECT_EQ(shownTitles(), Strings{"Export"});
    // Selects a row without its action, so that there is a selection for the chooser's end to
    // clear.
    b->list()->setSelectedNoAction(0);
    BrowserRig::dismissAlerts();
    r.step(0.1);
    EXPECT_EQ(b->list()->selected(), -1) << "the chooser's end clears the selection";

    // The M4A now exists, so no dialog opens and the pointer is null.
    EXPECT_FALSE(r.exportRow(*b, 0)) << "the next export goes straight to the sheet";
    EXPECT_EQ(shownTitles(), Strings{"Export"});
    BrowserRig::dismissAlerts();
}

TEST(DJRB_MainViewControllerExport, ACancelMidWayKeepsTheWavAndLeavesNoM4a) {
    ExportRig r;
    r.addRecording("Long", 90);
    auto b = r.openInEditMode();
    auto dialog = r.exportRow(*b, 0);
    ASSERT_TRUE(dialog);
    r.step(AudioFormatConverterController::kStartDelay + 0.01);
    ASSERT_NE(dialog->converter(), nullptr);
    // Waits in real time without stepping the test clock, so the dialog doesn't poll while the
    // converter gets going. It gives up after about 10 s.
    for (int i = 0; i < 5000 && dialog->converter()->Progress() == 0.0f; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // One poll brings the progress to the bar, which must still be below full for the cancel to
    // come mid way.
    r.step(AudioFormatConverterController::kPollInterval);
    ASSERT_LT(dialog->progressView()->progress(), 1.0f);
    std::weak_ptr<AudioFormatConverterController> weak = dialog;
    // Fetched while the dialog is still held, because the tap comes after the test has let go of
    // it.
    auto const button = dialog->doneButton();
    dialog.reset();
    r.tap(*button);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(fs::exists(r.file("Long.wav")));
    EXPECT_FALSE(fs::exists(r.file("Long.m4a")));
    // Another second passes on the test clock, so a sheet that came late would be caught too.
    r.step(1.0);
    EXPECT_TRUE(shownTitles().empty()) << "nothing exported";
}

TEST(DJRB_MainViewControllerExport, FilesThatCannotConvertAreCancelledAndTheWavKept) {
    ExportRig r;
    r.db().addOrReplaceItemNameWithDuration("Gone", 4);  // listed, no files
    // "Gone" wrote no file, so the folder may not be there yet for the files written by hand.
    fs::create_directories(r.db().folder());
    { std::ofstream(r.file("Junk.wav")) << "not audio at all"; }
    r.db().addOrReplaceItemNameWithDuration("Junk", 2);
    engine_test::WriteConstantWav(r.file("Short.wav"), 3 * 44100, 0.25f);
    fs::resize_file(r.file("Short.wav"), 30);  // cut inside its header
    r.db().addOrReplaceItemNameWithDuration("Short", 3);
    auto b = r.openInEditMode();
    for (int i = 0; i < 3; ++i) {
        // The name comes from the database list, which is taken to be in the order of the
        // browser's rows, and not from the order of adding.
        std::string const name = r.db().list()[std::size_t(i)]->name();
        SCOPED_TRACE(name);
        auto dialog = r.exportRow(*b, i);
        ASSERT_TRUE(dialog);
        std::weak_ptr<AudioFormatConverterController> weak = dialog;
        dialog.reset();
        // The result is ignored: a conversion that fails at once need never show the bar part way.
        r.runDialog(weak);
        EXPECT_TRUE(weak.expired());
        EXPECT_FALSE(fs::exists(r.file(name + ".m4a")));
        // "Gone" had no WAV to begin with; the other two must still have theirs, since only a
        // finished conversion removes it.
        EXPECT_EQ(fs::exists(r.file(name + ".wav")), name != "Gone");
        EXPECT_TRUE(shownTitles().empty());
    }
}

}  // namespace
