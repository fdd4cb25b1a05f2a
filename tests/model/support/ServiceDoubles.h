#pragma once
// Stand-ins for the model's neighbours. Each writes its calls to the rig's
// CallLog as "<role>.<operation> <arguments>" and lets the test play the
// user's part: press an alert button, pick or cancel in the picker, press
// the progress panel's button, tilt the device.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/services/AppServices.h"
#include "model/services/MainControllerService.h"
#include "model/services/MediaPickerPanel.h"
#include "model/services/RecordingsBrowserPanel.h"
#include "model/support/CallLog.h"
#include "platform/runloop/RunLoop.h"

namespace model_test {

class ScreenDouble : public ScreenService {
public:
    ScreenDouble(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void updateDeckMediaForDeck(int deck) override;
    void updateDeckDigitalDeck() override;

private:
    CallLog& log_;
    std::string name_;
};

class MainControllerDouble : public MainControllerService {
public:
    explicit MainControllerDouble(CallLog& log) : log_(log), landscape_(log, "landscape"), portrait_(log, "portrait") {}
    void setDisplayLinkInterval(int n) override;
    void startDisplayLinkAnimation() override;
    void stopDisplayLinkAnimation() override;
    ScreenService* landscapeController() override { return &landscape_; }
    ScreenService* portraitController() override { return &portrait_; }
    // The shell's delayed set-up as far as the model takes part: registers,
    // loads the settings and the factory packs, forgets the decks' songs after
    // a run that did not end cleanly, and opens deck A's start-up song after
    // 1 s and deck B's after 2 s.
    void delayedViewDidLoad();

    int displayLinkInterval() const { return interval_; }
    bool displayLinkRuns() const { return running_; }

private:
    CallLog& log_;
    ScreenDouble landscape_;
    ScreenDouble portrait_;
    int interval_ = 1;
    bool running_ = false;
};

// Alerts stack as the platform shows them; the top one is the last shown.
class AlertsDouble : public AlertService {
public:
    explicit AlertsDouble(CallLog& log) : log_(log) {}
    // Logs "alert.show <title>|<message>|<button>|<button>...".
    void show(const AlertRequest& request) override;

    const std::vector<AlertRequest>& showing() const { return showing_; }
    // Presses the button at the shown index (0 cancel) of the top alert and
    // lets it go; false when no alert shows.
    bool press(int index);

private:
    CallLog& log_;
    std::vector<AlertRequest> showing_;
};

class MediaSelectorDouble : public MediaPickerPanel {
public:
    explicit MediaSelectorDouble(CallLog& log) : log_(log) {}
    void showPanel() override;
    void hidePanel() override;
    void setDelegate(MediaSelectorDelegate* delegate) override { delegate_ = delegate; }
    MediaSelectorDelegate* delegate() const override { return delegate_; }

    bool shown() const { return shown_; }
    // The user's part; each tells the delegate with this panel as sender.
    void pick();
    void cancel();
    float requestBPM(const platform::media::MediaItemPtr& item);

private:
    CallLog& log_;
    MediaSelectorDelegate* delegate_ = nullptr;
    bool shown_ = false;
};

class RecordingsBrowserDouble : public RecordingsBrowserPanel {
public:
    explicit RecordingsBrowserDouble(CallLog& log) : log_(log) {}
    void showPanel() override;
    void hidePanel() override;
    void setDatabase(std::shared_ptr<DJRecordingsDatabase> database) override { database_ = std::move(database); }
    void setDelegate(DJRB_MainViewDelegate* delegate) override { delegate_ = delegate; }

    const std::shared_ptr<DJRecordingsDatabase>& database() const { return database_; }
    DJRB_MainViewDelegate* delegate() const { return delegate_; }
    bool shown() const { return shown_; }

private:
    CallLog& log_;
    std::shared_ptr<DJRecordingsDatabase> database_;
    DJRB_MainViewDelegate* delegate_ = nullptr;
    bool shown_ = false;
};

// A registry that makes the picker and browser doubles and keeps the last
// of each for the test.
class PanelsDouble : public PanelRegistry {
public:
    explicit PanelsDouble(CallLog& log);
    const std::shared_ptr<MediaSelectorDouble>& lastMediaSelector() const { return mediaSelector_; }
    const std::shared_ptr<RecordingsBrowserDouble>& lastRecordingsBrowser() const { return browser_; }

private:
    std::shared_ptr<MediaSelectorDouble> mediaSelector_;
    std::shared_ptr<RecordingsBrowserDouble> browser_;
};

// The progress panel as the screens run it: texts only while shown, a
// 0.1 s tick on the run loop for a delegate that answers it.
class ProgressPanelDouble : public ProgressPanelService {
public:
    explicit ProgressPanelDouble(CallLog& log) : log_(log) {}
    ~ProgressPanelDouble() override;
    void runInViewWithDelegate(const ViewHandle& view, ModalProgressPanelDelegate* delegate) override;
    void setTitle(const std::string& text) override { setText(title_, "setTitle", text); }
    void setDescription(const std::string& text) override { setText(description_, "setDescription", text); }
    void setOperation(const std::string& text) override { setText(operation_, "setOperation", text); }
    void setCancelInfo(const std::string& text) override { setText(cancelInfo_, "setCancelInfo", text); }
    void setProgress(float progress) override;
    void setCancelButton(const std::string& title) override { setText(cancelButton_, "setCancelButton", title); }
    void close() override;

    // The panel's one button.
    void pressButton();
    bool shown() const { return shown_; }
    const std::string& title() const { return title_; }
    const std::string& description() const { return description_; }
    const std::string& operation() const { return operation_; }
    const std::string& cancelInfo() const { return cancelInfo_; }
    const std::string& cancelButton() const { return cancelButton_; }
    float progress() const { return progress_; }

private:
    void setText(std::string& field, const char* name, const std::string& text);
    void closePanel();

    CallLog& log_;
    ModalProgressPanelDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::runloop::Timer> tick_;
    bool shown_ = false;
    std::string title_, description_, operation_, cancelInfo_, cancelButton_;
    float progress_ = 0.0f;
};

// An image or texture handle with a name the tests can read back.
struct NamedObject {
    std::string name;
    float scale = 1.0f;
};
std::string nameOf(const ImageHandle& image);
std::string nameOf(const TextureHandle& texture);

// Bundle images exist only once added.
class ImagesDouble : public ImageService {
public:
    explicit ImagesDouble(CallLog& log) : log_(log) {}
    void addImage(const std::string& name, float scale);
    ImageHandle imageNamed(const std::string& name) override;
    float scaleOfImage(const ImageHandle& image) override;
    // Named "<name> <w>x<h>".
    ImageHandle imageCopyResized(const ImageHandle& image, float width, float height) override;
    // Named "picture <byte count> <side>".
    ImageHandle imageWithDataSquare(const std::vector<std::uint8_t>& bytes, int side) override;

private:
    CallLog& log_;
    std::vector<NamedObject> bundle_;
};

class ArtworkDouble : public ArtworkTextureService {
public:
    explicit ArtworkDouble(CallLog& log) : log_(log) {}
    // Named "artwork <image>" or "artwork full <image>".
    TextureHandle artworkTextureForImageFullMode(const ImageHandle& image, bool full) override;

private:
    CallLog& log_;
};

class IdleTimerDouble : public IdleTimerService {
public:
    explicit IdleTimerDouble(CallLog& log) : log_(log) {}
    void setIdleTimerDisabled(bool disabled) override;
    std::optional<bool> disabled() const { return disabled_; }

private:
    CallLog& log_;
    std::optional<bool> disabled_;
};

class TiltDouble : public TiltSource {
public:
    explicit TiltDouble(CallLog& log) : log_(log) {}
    void startUpdates(double interval, Handler handler) override;
    void stopUpdates() override;
    bool running() const { return static_cast<bool>(handler_); }
    double interval() const { return interval_; }
    // Delivers one reading while updates run; false otherwise.
    bool move(double x, double y, double z);

private:
    CallLog& log_;
    Handler handler_;
    double interval_ = 0.0;
};

class ServerInteractionsDouble : public MakerServerService {
public:
    explicit ServerInteractionsDouble(CallLog& log) : log_(log) {}
    void setShortProductIdentifier(const std::string& identifier) override;
    void setProductIdentifier(const std::string& identifier) override;
    void setProductVersion(const std::string& version) override;
    std::string checkNotificationsUrl(const std::string& language) override;
    std::string creditsUrl() override { return "credits"; }
    std::string learnMoreUrl() override { return "learnmore"; }
    std::string openUserSupportUrl() override { return "support"; }
    std::string openUserManualUrl() override { return "manual"; }

private:
    CallLog& log_;
};

class ServerNewsDouble : public NewsService {
public:
    explicit ServerNewsDouble(CallLog& log) : log_(log) {}
    void setServerInteractions(std::shared_ptr<MakerServerService> server) override;
    void checkNews(const std::string& language) override;
    void asyncPostUrl(const std::string& url) override;
    void setOpenToolsAction(std::shared_ptr<NXTargetAction> action) override { openTools_ = std::move(action); }
    void setOpenQuickUserManualAction(std::shared_ptr<NXTargetAction> action) override {
        openManual_ = std::move(action);
    }

    const std::shared_ptr<MakerServerService>& serverInteractions() const { return server_; }
    const std::shared_ptr<NXTargetAction>& openToolsAction() const { return openTools_; }
    const std::shared_ptr<NXTargetAction>& openQuickUserManualAction() const { return openManual_; }

private:
    CallLog& log_;
    std::shared_ptr<MakerServerService> server_;
    std::shared_ptr<NXTargetAction> openTools_;
    std::shared_ptr<NXTargetAction> openManual_;
};

}  // namespace model_test
