// The recordings browser: the mixer model opens it and is its delegate,
// recording the mix into the file the browser names and playing its previews.

#include "model/center/AppCenter.h"
#include "model/engine/AppEngine.h"

void AppEngine::showRecorderBrowser() {
    samplerSyncToDatabase();
    const std::shared_ptr<PanelService>& panels = AppCenter::services().panels;
    if (!panels)
        return;
    // The panel keeps itself alive while it shows.
    const std::shared_ptr<RecordingsBrowserPanel> browser =
        panels->createByClassNameAs<RecordingsBrowserPanel>(RecordingsBrowserPanel::kClassName);
    if (!browser)
        return;
    browser->setDatabase(AppCenter::shared().recordingsDatabase());
    browser->setDelegate(this);
    browser->showPanel();
}

bool AppEngine::onDJRBMainViewStartRecordingAtPath(RecordingsBrowserPanel&, const std::string& path) {
    const bool started = recordStart(path);
    if (delegate_)
        delegate_->onAppEngineUpdateRecordingStatus();
    return started;
}

void AppEngine::onDJRBMainViewStopRecording(RecordingsBrowserPanel&) {
    recordStop();
    if (delegate_)
        delegate_->onAppEngineUpdateRecordingStatus();
}

bool AppEngine::onDJRBMainViewIsRecording(RecordingsBrowserPanel&) { return isRecording_; }

float AppEngine::onDJRBMainViewRecordedSeconds(RecordingsBrowserPanel&) { return recordedSeconds(); }

float AppEngine::onDJRBMainViewStartPreview(const std::optional<std::string>& path) {
    previewPlayAtPath(path);
    return previewGetDuration();
}

void AppEngine::onDJRBMainViewDidClose(RecordingsBrowserPanel&) {
    if (delegate_)
        delegate_->onAppEngineUpdateRecordingStatus();
}
