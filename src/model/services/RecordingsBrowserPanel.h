#pragma once
// The recordings browser panel and the delegate it reports to (the mixer
// model), which records the mix and plays previews for it.

#include <memory>
#include <optional>
#include <string>

#include "model/services/PanelService.h"

class DJRecordingsDatabase;
class RecordingsBrowserPanel;

class DJRB_MainViewDelegate {
public:
    virtual ~DJRB_MainViewDelegate() = default;
    // True when the mix recording has started into the WAV file at path.
    virtual bool onDJRBMainViewStartRecordingAtPath(RecordingsBrowserPanel& sender, const std::string& path) = 0;
    virtual void onDJRBMainViewStopRecording(RecordingsBrowserPanel& sender) = 0;
    virtual bool onDJRBMainViewIsRecording(RecordingsBrowserPanel& sender) = 0;
    // Whole seconds of the running recording, or of the last one after it stopped.
    virtual float onDJRBMainViewRecordedSeconds(RecordingsBrowserPanel& sender) = 0;
    // Plays the file on the preview slot and gives its length in seconds; none
    // stops and empties the slot.
    virtual float onDJRBMainViewStartPreview(const std::optional<std::string>& path) = 0;
    virtual void onDJRBMainViewDidClose(RecordingsBrowserPanel& sender) = 0;
};

class RecordingsBrowserPanel : public ModalPanel {
public:
    static constexpr const char* kClassName = "DJRB_MainViewController";
    virtual void setDatabase(std::shared_ptr<DJRecordingsDatabase> database) = 0;
    // Not owned.
    virtual void setDelegate(DJRB_MainViewDelegate* delegate) = 0;
};
