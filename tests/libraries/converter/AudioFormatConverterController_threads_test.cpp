// The conversion dialog over the real converter thread, on the test clock:
// its 1 s start, its 0.1 s poll and its 0.5 s end, the one outcome its
// delegate hears however the cancel button falls, and the close that lets go
// of the dialog and its thread.
#include "ConverterDialogRig.h"

#include "platform/ui/ProgressView.h"
#include "pymo/AudioFile.h"

#include <gtest/gtest.h>

#include <fstream>

using converter_test::ConverterDialogRig;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;
// Steps stop this many seconds short of a deadline or past it, so no check depends on what happens
// exactly on it.
constexpr double kEps = 0.01;

// Locks without a check, so it may be called only while the dialog is alive, never after its
// outcome has been told.
float bar(std::weak_ptr<AudioFormatConverterController> const& weak) {
    return weak.lock()->progressView()->progress();
}

TEST(AudioFormatConverterController, ConvertsAfterTheStartAndTellsDoneHalfASecondAfterAFullBar) {
    ConverterDialogRig r;
    fs::path const wav = r.folder.path() / "Mix.wav", m4a = r.folder.path() / "Mix.m4a";
    ASSERT_TRUE(converter_test::writeTone(wav, 3 * 44100));
    auto weak = r.run(wav, m4a);
    ASSERT_FALSE(weak.expired()) << "the dialog holds itself";
    EXPECT_EQ(weak.lock()->view()->superview(), r.host);
    EXPECT_EQ(bar(weak), 0.0f);
    // The clock stands at 0.99 s here and at 1.01 s after the next step, so the converter has to
    // appear between the two.
    r.step(AudioFormatConverterController::kStartDelay - kEps);
    EXPECT_EQ(weak.lock()->converter(), nullptr);
    r.step(2 * kEps);
    ASSERT_NE(weak.lock()->converter(), nullptr);
    // The thread works in real time while the test clock stands, so the dialog can notice the end
    // only when the clock is stepped to its next poll.
    ASSERT_TRUE(ConverterDialogRig::waitConverted(weak));
    r.step(AudioFormatConverterController::kPollInterval);
    EXPECT_EQ(bar(weak), 1.0f);
    // From 1.11 s this goes to 1.59 s, just short of the 1.6 s at which a poll at 1.1 s plus the
    // half second falls due; the step after it reaches 1.61 s.
    r.step(AudioFormatConverterController::kStopDelay - 2 * kEps);
    EXPECT_TRUE(r.log.outcomes.empty());
    r.step(2 * kEps);
    EXPECT_EQ(r.log.outcomes, Strings{"done"});
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(r.host->subviews().empty());
    Pymo::AudioFile out;
    ASSERT_TRUE(out.Open(m4a.c_str()));
    EXPECT_EQ(out.DurationFrames(), 3u * 44100u);
    EXPECT_TRUE(fs::exists(wav)) << "the source is only read";
    r.step(2.0);
    EXPECT_EQ(r.log.outcomes.size(), 1u);
}

// The bar fills in all four cases, so it can't tell success from failure; only the outcome does.
// An empty source counts as success and still leaves a destination file.
TEST(AudioFormatConverterController, EmptySourceIsDoneAndMissingOrDamagedSourceCancelled) {
    enum class Source { Empty, Missing, NotAudio, CutHeader };
    struct Case {
        char const* name;
        Source source;
        char const* outcome;
    };
    for (Case const c : {Case{"empty", Source::Empty, "done"}, Case{"missing", Source::Missing, "cancelled"},
                         Case{"not audio", Source::NotAudio, "cancelled"},
                         Case{"cut in its header", Source::CutHeader, "cancelled"}}) {
        SCOPED_TRACE(c.name);
        ConverterDialogRig r;
        fs::path const wav = r.folder.path() / "Mix.wav", m4a = r.folder.path() / "Mix.m4a";
        if (c.source == Source::Empty) {
            ASSERT_TRUE(converter_test::writeTone(wav, 0));
        } else if (c.source == Source::NotAudio) {
            std::ofstream(wav) << "not audio at all";
        } else if (c.source == Source::CutHeader) {
            ASSERT_TRUE(converter_test::writeTone(wav, 44100));
            // A plain WAV header takes 44 bytes, so 30 bytes end inside it.
            fs::resize_file(wav, 30);
        }
        auto weak = r.run(wav, m4a);
        r.step(AudioFormatConverterController::kStartDelay + kEps);
        ASSERT_TRUE(ConverterDialogRig::waitConverted(weak));
        r.step(AudioFormatConverterController::kPollInterval);
        ASSERT_FALSE(weak.expired());
        EXPECT_EQ(bar(weak), 1.0f) << "a full bar at the first poll";
        EXPECT_TRUE(r.log.outcomes.empty());
        r.step(AudioFormatConverterController::kStopDelay);
        EXPECT_EQ(r.log.outcomes, Strings{c.outcome});
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(fs::exists(m4a), c.source == Source::Empty) << "a source that does not open writes nothing";
    }
}

TEST(AudioFormatConverterController, ACancelBeforeTheStartOrWhileTheSourceOpensTellsCancelledAndWritesNothing) {
    struct Case {
        char const* name;
        // Seconds on the test clock, counted from the run: 0.5 falls before the converter exists,
        // 1.01 just after it was made.
        double cancelAt;
    };
    // A long source: its indexing outlasts the step to the cancel.
    for (Case const c : {Case{"before the start", 0.5},
                         Case{"while the source opens", AudioFormatConverterController::kStartDelay + kEps}}) {
        SCOPED_TRACE(c.name);
        ConverterDialogRig r;
        fs::path const wav = r.folder.path() / "Mix.wav", m4a = r.folder.path() / "Mix.m4a";
        ASSERT_TRUE(converter_test::writeTone(wav, 60L * 44100));
        auto weak = r.run(wav, m4a);
        r.step(c.cancelAt);
        EXPECT_EQ(weak.lock()->converter() != nullptr, c.cancelAt > AudioFormatConverterController::kStartDelay);
        // The temporary from lock() keeps the dialog alive until the call returns, even though the
        // dialog lets go of itself inside it. That is why the weak reference is expired only
        // afterwards.
        weak.lock()->onDoneHit();  // joins a thread still opening
        EXPECT_EQ(r.log.outcomes, Strings{"cancelled"});
        EXPECT_TRUE(weak.expired());
        EXPECT_TRUE(r.host->subviews().empty());
        // Longer than start, poll and end together (1.6 s), so a timer that outlived the cancel
        // would show up as a second outcome or a written file.
        r.step(3.0);
        EXPECT_EQ(r.log.outcomes.size(), 1u);
        EXPECT_FALSE(fs::exists(m4a)) << "nothing written, and no conversion after the close";
    }
}

TEST(AudioFormatConverterController, ACancelMidWayStopsTheThreadAndTellsCancelledOnce) {
    ConverterDialogRig r;
    fs::path const wav = r.folder.path() / "Mix.wav", m4a = r.folder.path() / "Mix.m4a";
    ASSERT_TRUE(converter_test::writeTone(wav, 90L * 44100));
    auto weak = r.run(wav, m4a);
    r.step(AudioFormatConverterController::kStartDelay + kEps);
    // A plain pointer, so it is used only before the cancel below takes the dialog away.
    auto const* converter = weak.lock()->converter();
    ASSERT_NE(converter, nullptr);
    // Waits up to about 4 s of real time for the first progress. If none comes, the loop ends and
    // the check for a bar above zero fails instead of the test hanging.
    for (int i = 0; i < 2000 && converter->Progress() == 0.0f; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    r.step(AudioFormatConverterController::kPollInterval);
    float const moving = bar(weak);
    EXPECT_GT(moving, 0.0f);
    EXPECT_LT(moving, 1.0f) << "a 90 s source is not converted in a few chunks' time";
    weak.lock()->onDoneHit();  // joins the thread
    EXPECT_EQ(r.log.outcomes, Strings{"cancelled"});
    EXPECT_TRUE(weak.expired());
    r.step(2.0);
    EXPECT_EQ(r.log.outcomes.size(), 1u);
}

TEST(AudioFormatConverterController, ACancelAfterTheEndWinsOverTheDelayedDone) {
    ConverterDialogRig r;
    fs::path const wav = r.folder.path() / "Mix.wav", m4a = r.folder.path() / "Mix.m4a";
    ASSERT_TRUE(converter_test::writeTone(wav, 44100));
    auto weak = r.run(wav, m4a);
    r.step(AudioFormatConverterController::kStartDelay + kEps);
    ASSERT_TRUE(ConverterDialogRig::waitConverted(weak));
    r.step(AudioFormatConverterController::kPollInterval);
    ASSERT_EQ(bar(weak), 1.0f);
    // Halfway through the 0.5 s delay: the bar is full and the done is pending, but nobody has
    // been told yet.
    r.step(AudioFormatConverterController::kStopDelay / 2);
    weak.lock()->onDoneHit();
    EXPECT_EQ(r.log.outcomes, Strings{"cancelled"});
    EXPECT_TRUE(weak.expired());
    // Runs past the moment the pending done was due; had the cancel left it in place, the log
    // would now hold two outcomes.
    r.step(2.0);
    EXPECT_EQ(r.log.outcomes, Strings{"cancelled"});
}

TEST(AudioFormatConverterController, ACancelTappedTwiceTellsOnce) {
    ConverterDialogRig r;
    auto weak = r.run(r.folder.path() / "none.wav", r.folder.path() / "none.m4a");
    // This strong reference keeps the dialog alive after the first tap, so that the later calls
    // reach a live object. The clock is never stepped, so the conversion doesn't start and the
    // source need not exist.
    auto keep = weak.lock();
    keep->onDoneHit();
    keep->onDoneHit();
    // Stands for an end timer that fires late: called directly after the cancel, it must add no
    // outcome.
    keep->delayedStop();
    EXPECT_EQ(r.log.outcomes, Strings{"cancelled"});
}

}  // namespace
