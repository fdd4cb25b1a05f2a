#pragma once
// Analyses a collection of music-library songs one after another under the
// modal progress panel: each song that lacks a waveform or a tempo in the
// song database is copied into a temporary file, analysed in both passes into
// its waveform and beat files, recorded in the database, and its copy
// deleted. Made by the application centre, which gives it the song database.
// Main thread only; always held by a shared pointer.
//
// "Stop" and "Done" end the run for good: every copy result, analysis report
// and delayed next song carries the run it was started in, and one of an
// ended run is dropped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/analysis/AnalyzeFile.h"
#include "audio/import/AVAssetAsyncExporter.h"
#include "model/analysis/AnalyzeFileResults.h"
#include "model/services/Handles.h"
#include "model/services/ProgressPanelService.h"
#include "platform/media/MediaItem.h"

class DJSongsDatabase;

class BatchAnalyzerDelegate {
public:
    virtual ~BatchAnalyzerDelegate() = default;
    virtual void onBatchAnalyzerClosed() = 0;
};

class BatchAnalyzer : public std::enable_shared_from_this<BatchAnalyzer>,
                      public ModalProgressPanelDelegate,
                      public AVAssetAsyncExporterDelegate {
public:
    BatchAnalyzer() = default;
    ~BatchAnalyzer() override;
    BatchAnalyzer(const BatchAnalyzer&) = delete;
    BatchAnalyzer& operator=(const BatchAnalyzer&) = delete;

    // Nothing is shown and the delegate is not told when no item can be analysed.
    void runInViewWithCollection(const ViewHandle& view, const platform::media::MediaItemCollection& collection);
    // The items, in order, that have an asset URL (protected songs have none).
    static std::vector<platform::media::MediaItemPtr> filterNonDrmCollectionItems(
        const std::vector<platform::media::MediaItemPtr>& items);

    void doSong();
    void goNext();
    void doAnalyze(const std::string& path);
    void doAnalyzeHasWaveform();
    void doAnalyzeHasBpm();
    void doAnalyzeEnd();
    // Deletes the copy (only one of the importer's) and the analysis.
    void clearAnalyzer();

    // The progress panel.
    bool answersOnProgressPanelCanCancel() const override { return true; }
    bool onProgressPanelCanCancel() override { return true; }
    void onProgressPanelCancelled() override;
    bool answersOnProgressPanelTick() const override { return true; }
    void onProgressPanelTick() override;

    // The library copy.
    void onAVAssetAsyncExporterCompleteWithPath(AVAssetAsyncExporter& exporter, const std::string& path) override;
    void onAVAssetAsyncExporterFailedWithError(AVAssetAsyncExporter& exporter, const std::string& error) override;

    const std::vector<platform::media::MediaItemPtr>& collectionItems() const { return collectionItems_; }
    void setCollectionItems(std::vector<platform::media::MediaItemPtr> items) { collectionItems_ = std::move(items); }
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    AnalyzeFile* analyzeFile() const { return analyzeFile_.get(); }
    void setAnalyzeFile(std::unique_ptr<AnalyzeFile> analysis) { analyzeFile_ = std::move(analysis); }
    AnalyzeFileResults* analyzeResults() const { return analyzeResults_.get(); }
    void setAnalyzeResults(std::unique_ptr<AnalyzeFileResults> results) { analyzeResults_ = std::move(results); }
    const std::shared_ptr<AVAssetAsyncExporter>& exporter() const { return exporter_; }
    void setExporter(std::shared_ptr<AVAssetAsyncExporter> exporter) { exporter_ = std::move(exporter); }
    // Not owned.
    DJSongsDatabase* songsDatabase() const { return songsDatabase_; }
    void setSongsDatabase(DJSongsDatabase* database) { songsDatabase_ = database; }
    const platform::media::MediaItemPtr& mediaItem() const { return mediaItem_; }
    void setMediaItem(platform::media::MediaItemPtr item) { mediaItem_ = std::move(item); }
    const std::string& songExtractedPath() const { return songExtractedPath_; }
    void setSongExtractedPath(std::string path) { songExtractedPath_ = std::move(path); }
    // Not owned.
    BatchAnalyzerDelegate* delegate() const { return delegate_; }
    void setDelegate(BatchAnalyzerDelegate* delegate) { delegate_ = delegate; }

    // The run the analyser is in; bumped when one starts and when one ends.
    std::uint64_t run() const { return run_; }

private:
    void deleteAnalysis();
    void closed();

    std::vector<platform::media::MediaItemPtr> collectionItems_;
    int position_ = 0;
    // The analysis goes before its delegate, whose callbacks it makes.
    std::unique_ptr<AnalyzeFile> analyzeFile_;
    std::unique_ptr<AnalyzeFileResults> analyzeResults_;
    std::shared_ptr<AVAssetAsyncExporter> exporter_;
    DJSongsDatabase* songsDatabase_ = nullptr;
    platform::media::MediaItemPtr mediaItem_;
    std::string songExtractedPath_;
    BatchAnalyzerDelegate* delegate_ = nullptr;
    std::uint64_t run_ = 0;
};
