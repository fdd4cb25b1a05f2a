// The library analysis under the progress panel: which songs are analysed,
// the panel's texts and progress, the records it leaves, and "Stop".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "audio/engine/DspEngine.h"
#include "audio/import/AVAssetExporter.h"
#include "model/analysis/BatchAnalyzer.h"
#include "model/songs/DJSongsDatabase.h"
#include "model/support/CenterRig.h"
#include "model/support/CountingDelegates.h"

using model_test::CenterRig;
using orbel::test::SongFormat;
using platform::media::MediaItemCollection;
using platform::media::MediaItemPtr;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Watches the centre's own analyzer through a counting delegate. The destructor detaches the
// delegate because the centre shares the analyzer, and the delegate, declared last, is destroyed
// before either of them.
struct BatchRig {
    BatchRig() {
        analyzer->setDelegate(&delegate);
        // Drops the lines logged during start-up, so that a test sees its own.
        r.take();
    }
    ~BatchRig() { analyzer->setDelegate(nullptr); }

    DJSongsDatabase& songs() const { return *r.center->songsDatabase(); }
    // Runs the main loop and steps the test clock in 0.1 s steps, the pace of
    // the walk's delays, until done() holds.
    bool walkUntil(const std::function<bool()>& done, double seconds = 60.0) {
        // The limit is measured in real time, whereas each pass moves the test clock by 0.1 s. The
        // short sleep leaves the worker threads time to copy and analyse; without it the test
        // clock would run far ahead of them.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            r.rig.step(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Real time passes with the loop running; the test clock moves 0.1 s a pass.
    void idle(double seconds) {
        // The condition never holds, so the wait lasts its full time and the false result is
        // expected.
        walkUntil([] { return false; }, seconds);
    }
    // Collects the texts given to the panel, in order. The prefix with its trailing space is 22
    // characters long, so "progress.setOperation (1 / 3) t1" yields "(1 / 3) t1".
    Lines operations() const {
        Lines out;
        for (const auto& line : r.rig.log.lines())
            if (line.rfind("progress.setOperation ", 0) == 0)
                out.push_back(line.substr(22));
        return out;
    }
    MediaItemPtr item(std::uint64_t id, const fs::path& file, int type = platform::media::kMediaTypeMusic) {
        return model_test::itemForFile(id, file, type);
    }
    // True as well when the folder was never made. Used to show that no temporary copy of a song
    // is left behind.
    bool copiesFolderEmpty() const {
        const fs::path folder = AVAssetExporter::destinationFolder();
        return !fs::exists(folder) || fs::is_empty(folder);
    }

    CenterRig r;
    std::shared_ptr<BatchAnalyzer> analyzer = r.center->batchAnalyzer();
    model_test::CountingBatchDelegate delegate;
};

}  // namespace

TEST(BatchAnalyzer, TheCentreMakesOneOverItsSongDatabase) {
    CenterRig r;
    ASSERT_TRUE(r.center->batchAnalyzer());
    // Compares the objects, not their contents: records written by the analyzer are at once those
    // the rest of the application sees.
    EXPECT_EQ(r.center->batchAnalyzer()->songsDatabase(), r.center->songsDatabase());
}

TEST(BatchAnalyzer, OnlyItemsWithAnAssetUrlAreKeptAndNoneShowsNothing) {
    BatchRig b;
    // Neither a.mp3 nor c.mp3 is ever written, so the filter goes by the presence of a URL and not
    // by the file. The items made with an empty path have none.
    const auto withUrl = b.item(1, b.r.rig.home.path() / "a.mp3");
    const auto protectedSong = b.item(2, {});
    const auto other = b.item(3, b.r.rig.home.path() / "c.mp3");
    EXPECT_EQ(BatchAnalyzer::filterNonDrmCollectionItems({withUrl, protectedSong, nullptr, other}),
              (std::vector<MediaItemPtr>{withUrl, other}));

    // With nothing left after filtering, the run ends before the panel opens, and the delegate is
    // not told of a close.
    b.analyzer->runInViewWithCollection({}, MediaItemCollection({protectedSong, b.item(4, {})}));
    EXPECT_FALSE(b.r.rig.progress->shown());
    EXPECT_EQ(b.r.take(), Lines{});
    EXPECT_EQ(b.delegate.closed, 0);
}

TEST(BatchAnalyzer, AnalysesTheSongsThatLackWaveformOrTempoIntoTheirRecords) {
    BatchRig b;
    for (const char* title : {"t1", "t2", "t3"})
        b.r.rig.addSong(std::string(title) + ".flac", {SongFormat::Flac, 5.0}, {title, "X", "", "", 0});
    b.r.rig.scanLibrary();
    const std::vector<MediaItemPtr> items{b.r.rig.chooseSong(0), b.r.rig.chooseSong(1), b.r.rig.chooseSong(2)};
    ASSERT_EQ(items[1]->title, "t2");
    {
        // Gives t2 both a waveform flag and a tempo before the run. That is enough for it to be
        // skipped, and the odd tempo of 123 would reveal an analysis that ran anyway.
        auto known = b.songs().getSongByMediaItem(*items[1]);
        known->setHaveWaveform(true);
        known->setBpm(123.0f);
        b.songs().saveSongElement(*known);
    }
    b.r.take();

    b.analyzer->runInViewWithCollection({}, MediaItemCollection(items));
    const auto& panel = *b.r.rig.progress;
    EXPECT_TRUE(panel.shown());
    EXPECT_EQ(panel.title(), "iPod Library Analysis");
    EXPECT_EQ(panel.description(), "Any operation will be not available during analysis.");
    EXPECT_EQ(panel.cancelButton(), "Stop");
    // The delegate is told a first time when the walk ends by itself. The panel stays open then,
    // with its button changed from "Stop" to "Done".
    ASSERT_TRUE(b.walkUntil([&] { return b.delegate.closed > 0; }));
    // Keeps the loop running a little longer to catch a second notification.
    b.idle(0.3);
    EXPECT_EQ(b.delegate.closed, 1);
    // The skipped song still gets its turn in the texts, so the count runs without a gap.
    EXPECT_EQ(b.operations(), (Lines{"(1 / 3) t1", "(2 / 3) t2", "(3 / 3) t3"}));
    EXPECT_TRUE(panel.shown());  // until the user presses "Done"
    EXPECT_EQ(panel.description(), "");
    EXPECT_EQ(panel.cancelButton(), "Done");

    for (const auto& item : {items[0], items[2]}) {
        const auto record = b.songs().findSongByMediaItem(*item);
        ASSERT_TRUE(record) << item->title;
        EXPECT_TRUE(record->haveWaveform()) << item->title;
        EXPECT_GT(record->bpm(), 0.0f) << item->title;
        EXPECT_GT(record->level(), 0.0f) << item->title;
        // The beats flag stays off even though a file of beats and tempo exists for the item; do
        // not take one for the other.
        EXPECT_FALSE(record->haveBeats()) << item->title;
        EXPECT_TRUE(fs::exists(DJSongsDatabase::pathForWaveformDataForItem(*item))) << item->title;
        EXPECT_TRUE(fs::exists(DJSongsDatabase::pathForBeatsAndBpmDataForItem(*item))) << item->title;
    }
    EXPECT_TRUE(b.songs().saveLookupPending());
    // The known song was never copied nor analysed.
    EXPECT_FALSE(fs::exists(DJSongsDatabase::pathForWaveformDataForItem(*items[1])));
    EXPECT_EQ(b.songs().findSongByMediaItem(*items[1])->bpm(), 123.0f);
    EXPECT_TRUE(b.copiesFolderEmpty());

    // A deck finds everything it needs and analyses nothing.
    AppEngineDeck& deck = b.r.deckA();
    // Opens one of the songs just analysed. Once the deck can play, it must report a full analysis
    // and hold no analysis object of its own.
    deck.openMediaItem(items[0]);
    ASSERT_TRUE(b.r.rig.pumpUntil([&] { return deck.canPlay(); }));
    EXPECT_TRUE(deck.hasFullAnalisys());
    EXPECT_FALSE(deck.engineDeck()->GetAnalyzeFile());

    // "Done" tells the delegate a second time.
    b.r.rig.progress->pressButton();
    EXPECT_EQ(b.delegate.closed, 2);
    EXPECT_FALSE(panel.shown());
}

TEST(BatchAnalyzer, TheTickShowsThePassesAsThreeTenthsAndSevenTenths) {
    BatchRig b;
    // A separate analyzer, not the centre's, so that its state can be set by hand. It has to be a
    // shared pointer because the results object is given one.
    const auto analyzer = std::make_shared<BatchAnalyzer>();
    b.r.rig.progress->runInViewWithDelegate({}, analyzer.get());
    analyzer->onProgressPanelTick();  // no analysis: nothing to show
    EXPECT_EQ(b.r.rig.progress->progress(), 0.0f);

    struct Case {
        float analysis;
        bool secondPass;
        float shown;
    };
    // The first pass fills the first 0.3 of the bar and the second the remaining 0.7: 0.5 * 0.3 =
    // 0.15, then 0.3 + 0 * 0.7 = 0.3, and 0.3 + 0.25 * 0.7 = 0.475.
    for (const Case& c : {Case{0.5f, false, 0.15f}, Case{0.0f, true, 0.3f}, Case{0.25f, true, 0.475f}}) {
        // Fresh objects for each case, since the second pass is entered by a callback on the
        // results and must not carry over into the next case.
        analyzer->setAnalyzeFile(std::make_unique<AnalyzeFile>());
        analyzer->analyzeFile()->mProgress.store(c.analysis);
        analyzer->setAnalyzeResults(std::make_unique<AnalyzeFileResults>(analyzer, analyzer->run()));
        if (c.secondPass)
            analyzer->analyzeResults()->OnAnalyzeFileAnalisysStarts();
        analyzer->onProgressPanelTick();
        EXPECT_FLOAT_EQ(b.r.rig.progress->progress(), c.shown) << c.analysis << " " << c.secondPass;
    }
    analyzer->clearAnalyzer();
    // The panel was given a raw pointer to the analyzer, so it is closed while the analyzer is
    // still alive.
    b.r.rig.progress->close();
}

// Nothing queued before "Stop" starts the walk again: not a copy's result,
// not the end of an analysis, not the next song's delayed start.
TEST(BatchAnalyzer, StopIsFinal) {
    BatchRig b;
    // The long first song keeps its copy and analysis going for a while, which lets "Stop" land in
    // the middle of them. The short second one is the song that must not start.
    const fs::path big = b.r.rig.addSong("big.wav", {SongFormat::Wav, 60.0}, {"Big", "", "", "", 0});
    const fs::path small = b.r.rig.addSong("small.flac", {SongFormat::Flac, 1.0}, {"Small", "", "", "", 0});
    const auto first = b.item(11, big);
    const auto second = b.item(12, small);
    const MediaItemCollection both({first, second});
    // Lets a second of real time pass, with the loop running, for anything still queued to arrive.
    // The close count must stay put, no copy or analysis may be alive, and the second song's text
    // must be absent from the log.
    auto nothingMoreHappens = [&](int closed) {
        b.idle(1.0);
        EXPECT_EQ(b.delegate.closed, closed);
        EXPECT_FALSE(b.analyzer->analyzeFile());
        EXPECT_FALSE(b.analyzer->exporter());
        const Lines shown = b.operations();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "(2 / 2) song 12"), 0);
        EXPECT_TRUE(b.copiesFolderEmpty());
    };

    // During the copy, its result delivered late.
    b.analyzer->runInViewWithCollection({}, both);
    // Holding the exporter here keeps it alive after "Stop" has cleared the analyzer's own, so
    // that its result can still be delivered below.
    const auto copying = b.analyzer->exporter();
    ASSERT_TRUE(copying);
    b.r.rig.progress->pressButton();
    EXPECT_EQ(b.delegate.closed, 1);
    EXPECT_FALSE(b.analyzer->exporter());
    // Reports success with the path of a real song, so nothing but the earlier "Stop" keeps it
    // from being analysed.
    b.analyzer->onAVAssetAsyncExporterCompleteWithPath(*copying, big.string());
    nothingMoreHappens(1);
    EXPECT_FALSE(fs::exists(DJSongsDatabase::pathForWaveformDataForItem(*first)));
    // The next check reads the whole log, so it has to start empty for each of the three runs.
    b.r.rig.log.clear();

    // During the analysis, with its end already queued.
    b.analyzer->runInViewWithCollection({}, both);
    ASSERT_TRUE(b.r.rig.pumpUntil([&] { return b.analyzer->analyzeResults() != nullptr; }));
    // Called by hand to queue the end of the analysis just before the button is pressed; the
    // queued end must then come to nothing.
    b.analyzer->analyzeResults()->OnAnalyzeFileDone();
    b.r.rig.progress->pressButton();
    EXPECT_EQ(b.delegate.closed, 2);
    nothingMoreHappens(2);
    b.r.rig.log.clear();

    // Between songs, the next one's start pending.
    b.analyzer->runInViewWithCollection({}, both);
    // The position moves to 1 when the first song is finished, while the second still waits for
    // its delayed start. The first song has to be worked through for this, hence the longer limit.
    ASSERT_TRUE(b.r.rig.pumpUntil([&] { return b.analyzer->position() == 1; }, 60.0));
    b.r.rig.progress->pressButton();
    // One delegate serves the three runs, so its count adds up: 1, 2, 3.
    EXPECT_EQ(b.delegate.closed, 3);
    nothingMoreHappens(3);
}

TEST(BatchAnalyzer, SongsThatCannotBeCopiedOrDecodedAreSkippedAndTheirRecordsKept) {
    BatchRig b;
    const fs::path good = b.r.rig.addSong("good.flac", {SongFormat::Flac, 1.0}, {"Good", "", "", "", 0});
    const fs::path broken = b.r.rig.musicFolder() / "broken.mp3";
    // The file exists and can be copied, but 4096 letters x are no MP3 data, so this song fails at
    // decoding. The gone.mp3 below is not written at all and fails at the copy.
    orbel::test::writeBytes(broken, std::string(4096, 'x'));
    // Points at the same good file as the last item, so only its media type can rule it out.
    const auto video = b.item(21, good, 2);
    const auto vanished = b.item(22, b.r.rig.musicFolder() / "gone.mp3");
    const auto undecodable = b.item(23, broken);
    const auto fine = b.item(24, good);

    // The good song comes last, which shows that each kind of failure hands the walk on to the
    // next item.
    b.analyzer->runInViewWithCollection({}, MediaItemCollection({video, vanished, undecodable, fine}));
    ASSERT_TRUE(b.walkUntil([&] { return b.delegate.closed > 0; }));
    EXPECT_EQ(b.r.rig.progress->cancelButton(), "Done");
    // Another media type is passed over without a record.
    EXPECT_EQ(b.operations(), (Lines{"(2 / 4) song 22", "(3 / 4) song 23", "(4 / 4) song 24"}));
    EXPECT_FALSE(b.songs().findSongByMediaItem(*video));
    for (const auto& item : {vanished, undecodable}) {
        const auto record = b.songs().findSongByMediaItem(*item);
        ASSERT_TRUE(record);
        // A failed song gets a record without waveform or tempo, so it still counts as not
        // analysed.
        EXPECT_FALSE(record->haveWaveform());
        EXPECT_EQ(record->bpm(), 0.0f);
    }
    EXPECT_TRUE(b.songs().findSongByMediaItem(*fine)->haveWaveform());
    EXPECT_TRUE(b.copiesFolderEmpty());
}

TEST(BatchAnalyzer, ACopyIsDeletedOnlyInsideTheImportersFolder) {
    BatchRig b;
    const fs::path own = b.r.rig.addSong("own.flac", {SongFormat::Flac, 1.0}, {"Own", "", "", "", 0});
    // Passes off a song in the music folder as the extracted copy. Clearing forgets the path
    // either way, but deletes the file only when it lies in the importer's folder.
    b.analyzer->setSongExtractedPath(own.string());
    b.analyzer->clearAnalyzer();
    EXPECT_TRUE(fs::exists(own));
    EXPECT_EQ(b.analyzer->songExtractedPath(), "");
}
