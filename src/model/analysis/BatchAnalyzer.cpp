/*
 * Works through a media collection one song at a time: export a copy, analyse it, store waveform
 * state, tempo and level, then move on. doSong starts a song, and each way it can end leads to
 * goNext, which schedules the next or closes the run. Exporter answers are matched against
 * exporter_, while timers and analysis reports are matched against run_, so late ones from an
 * ended run are dropped.
 */
#include "model/analysis/BatchAnalyzer.h"

#include <system_error>

#include "audio/import/AVAssetExporter.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "foundation/text/CNumbers.h"
#include "model/center/AppCenter.h"
#include "model/songs/DJSongsDatabase.h"
#include "platform/runloop/RunLoop.h"

namespace {

// Fetched anew for each use and possibly null; the batch then runs without a display.
ProgressPanelService* panel() { return AppCenter::services().progressPanel.get(); }

}  // namespace

BatchAnalyzer::~BatchAnalyzer() {
    // The exporter was given a bare pointer to this object as its delegate, so a running export is
    // cancelled before the object goes.
    if (exporter_)
        exporter_->exportCancel();
    deleteAnalysis();
}

std::vector<platform::media::MediaItemPtr> BatchAnalyzer::filterNonDrmCollectionItems(
    const std::vector<platform::media::MediaItemPtr>& items) {
    std::vector<platform::media::MediaItemPtr> kept;
    for (const auto& item : items)
        if (item && !item->assetURL.empty())
            kept.push_back(item);
    return kept;
}

void BatchAnalyzer::runInViewWithCollection(const ViewHandle& view,
                                            const platform::media::MediaItemCollection& collection) {
    collectionItems_ = filterNonDrmCollectionItems(collection.items());
    // With nothing to analyse the panel is not opened and the delegate gets no closing call.
    if (collectionItems_.empty())
        return;
    // A new number makes timers and reports still queued from an earlier run fail their
    // comparison.
    ++run_;
    if (ProgressPanelService* p = panel()) {
        p->runInViewWithDelegate(view, this);
        p->setTitle("iPod Library Analysis");
        p->setDescription("Any operation will be not available during analysis.");
        p->setCancelButton("Stop");
    }
    position_ = 0;
    doSong();
}

void BatchAnalyzer::doSong() {
    if (position_ < 0 || static_cast<std::size_t>(position_) >= collectionItems_.size())
        return;
    mediaItem_ = collectionItems_[static_cast<std::size_t>(position_)];
    ProgressPanelService* p = panel();
    if (p)
        p->setProgress(0.0f);
    if (mediaItem_->mediaType == platform::media::kMediaTypeMusic && !mediaItem_->assetURL.empty() && songsDatabase_) {
        if (p)
            p->setOperation(CXText::FormatC("(%d / %d) ", position_ + 1, static_cast<int>(collectionItems_.size())) +
                            mediaItem_->title);
        const auto song = songsDatabase_->getSongByMediaItem(*mediaItem_);
        // A song is analysed when either result is missing; a tempo of 0 stands for not yet known.
        // Songs with both are passed over.
        if (!song->haveWaveform() || song->bpm() == 0.0f) {
            const auto exporter = AVAssetAsyncExporter::create();
            // Must be set before the export starts, because the completion handler ignores an
            // exporter that is not exporter_. The local pointer keeps the exporter alive when an
            // early answer resets the member during the call.
            exporter_ = exporter;
            exporter->setDelegate(this);
            // May answer before it returns, when the copy is already there.
            exporter->exportLibraryUrlWithNameReference(mediaItem_->assetURL,
                                                        DJSongsDatabase::identifierFromItem(*mediaItem_));
            return;
        }
    }
    goNext();
}

void BatchAnalyzer::goNext() {
    ++position_;
    if (static_cast<std::size_t>(position_) < collectionItems_.size()) {
        // The timer lets doSong return first, so a long row of skipped songs does not nest calls.
        // With three items, position 2 becomes 3 and the run ends below instead.
        platform::runloop::RunLoop::current().scheduleTimer(0.1, false, [self = weak_from_this(), run = run_] {
            const auto analyzer = self.lock();
            if (analyzer && analyzer->run() == run)
                analyzer->doSong();
        });
        return;
    }
    clearAnalyzer();
    if (ProgressPanelService* p = panel()) {
        p->setDescription("");
        p->setCancelButton("Done");
    }
    closed();
}

void BatchAnalyzer::onAVAssetAsyncExporterCompleteWithPath(AVAssetAsyncExporter& exporter, const std::string& path) {
    if (&exporter != exporter_.get())
        return;  // a copy of an ended run
    doAnalyze(path);
}

void BatchAnalyzer::onAVAssetAsyncExporterFailedWithError(AVAssetAsyncExporter& exporter, const std::string&) {
    if (&exporter != exporter_.get())
        return;
    // A song that cannot be exported is skipped without a message, and the run goes on.
    exporter_.reset();
    goNext();
}

void BatchAnalyzer::doAnalyze(const std::string& path) {
    exporter_.reset();
    const std::string waveform = DJSongsDatabase::pathForWaveformDataForItem(*mediaItem_);
    const std::string beats = DJSongsDatabase::pathForBeatsAndBpmDataForItem(*mediaItem_);
    deleteAnalysis();
    analyzeResults_ = std::make_unique<AnalyzeFileResults>(weak_from_this(), run_);
    analyzeFile_ = std::make_unique<AnalyzeFile>();
    // The delegate is set before Open so that the first report already has a receiver.
    analyzeFile_->SetDelegate(analyzeResults_.get());
    analyzeFile_->Open(path.c_str(), waveform.c_str(), beats.c_str());
    songExtractedPath_ = path;
}

void BatchAnalyzer::doAnalyzeHasWaveform() {
    if (!analyzeFile_ || !songsDatabase_ || !mediaItem_)
        return;
    const auto song = songsDatabase_->getSongByMediaItem(*mediaItem_);
    song->setHaveWaveform(true);
    // Stored at once, so the waveform mark remains if the run is stopped before the tempo is
    // known. The song is then still picked up by a later run.
    songsDatabase_->saveSongElement(*song);
}

void BatchAnalyzer::doAnalyzeHasBpm() {
    float bpm = 0.0f, level = 0.0f;
    // Without a detected tempo and level the song keeps its former values.
    if (!analyzeFile_ || !songsDatabase_ || !mediaItem_ || !analyzeFile_->GetDetectedBpmAndLevel(bpm, level))
        return;
    const auto song = songsDatabase_->getSongByMediaItem(*mediaItem_);
    song->setBpm(bpm);
    song->setLevel(level);
    songsDatabase_->saveSongElement(*song);
    songsDatabase_->markForSaveBpm();
}

void BatchAnalyzer::doAnalyzeEnd() {
    clearAnalyzer();
    goNext();
}

void BatchAnalyzer::clearAnalyzer() {
    // The analysis must have stopped before the file it was opened on is removed.
    deleteAnalysis();
    // Only a copy of the importer's is deleted, never a file the path was set to by hand.
    if (AVAssetExporter::isCopyInDestinationFolder(songExtractedPath_))
        SomeFileManagerUtils::pathRemove(songExtractedPath_);
    songExtractedPath_.clear();
}

void BatchAnalyzer::deleteAnalysis() {
    // Stops and joins the analysis thread before its delegate goes.
    analyzeFile_.reset();
    analyzeResults_.reset();
}

void BatchAnalyzer::onProgressPanelCancelled() {
    // Outdates the waiting timer and queued reports before anything is torn down.
    ++run_;
    if (exporter_) {
        // Moving the pointer out empties exporter_ first, so an answer given during exportCancel
        // no longer matches and cannot start the next song.
        const auto running = std::move(exporter_);
        running->exportCancel();
    }
    clearAnalyzer();
    closed();
}

void BatchAnalyzer::onProgressPanelTick() {
    if (!analyzeFile_ || !analyzeResults_)
        return;
    const double p = analyzeFile_->GetProgress();
    // The first pass fills 30 percent of the bar and the second the rest: a progress of 0.5 shows
    // as 0.15 in the first and 0.65 in the second.
    const double shown = analyzeResults_->analysisStarted() ? 0.3 + 0.7 * p : 0.3 * p;
    if (ProgressPanelService* panelService = panel())
        panelService->setProgress(static_cast<float>(shown));
}

// The last step of both a finished and a cancelled run, after the analysis and the copied file
// have been dealt with.
void BatchAnalyzer::closed() {
    if (delegate_)
        delegate_->onBatchAnalyzerClosed();
}
