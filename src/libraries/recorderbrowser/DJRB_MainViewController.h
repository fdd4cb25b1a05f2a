#pragma once
// The recordings browser: the full-screen panel from which the mix is
// recorded under a typed name and the recordings are listed, previewed,
// renamed, deleted, converted and exported. The mixer model opens it by its
// class name and is its delegate; it disposes of itself when hidden. A
// recording runs on while the panel is closed; reopened, the panel shows it
// with its running time. Main thread only.

#include "libraries/converter/AudioFormatConverterDelegate.h"
#include "model/services/RecordingsBrowserPanel.h"
#include "platform/ui/Control.h"
#include "screens/panels/DJModalViewController.h"
#include "sharing/exportpanel/MultiExportDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::runloop {
class Timer;
}
namespace platform::ui {
class Button;
class Label;
class View;
}  // namespace platform::ui
class AudioFormatConverterController;
class DJRecordingsDatabase;
class ModalFieldEditor;
class NXTimer;
class UXCustomTableListHelper;
class UXRowButton;

class DJRB_MainViewController : public DJModalViewController,
                                public RecordingsBrowserPanel,
                                public AudioFormatConverterDelegate,
                                public sharing::exportpanel::MultiExportDelegate {
public:
    static constexpr double kRecordingTimeInterval = 1.0 / 3.0;
    static constexpr double kCloseAfterStart = 1.0;
    static constexpr double kSlideDuration = 0.25;
    static constexpr char const* kNotAllowedMessage = "Characters not allowed in recording name";
    static constexpr char const* kExistingMessage = "Name already existing";
    static constexpr char const* kCreateErrorMessage = "Errors creating recording";
    static constexpr char const* kNameEditorTitle = "New recording name";
    static constexpr char const* kNamePlaceholder = "Recording name";
    static constexpr char const* kNameEditorLayout = "ModalFieldEditorBlack";

    explicit DJRB_MainViewController(std::string nibName = kClassName);
    ~DJRB_MainViewController() override;

    // Registers the panel by its class name, with its and its rows' layout classes.
    static void registerClasses();
    // A new panel that keeps the creation's reference until it closes.
    static std::shared_ptr<DJRB_MainViewController> newViewController();
    // The same, as the panel service hands panels out.
    static std::shared_ptr<ModalPanel> newPanel();

    bool isPanelAutoDispose() const override { return true; }
    void showPanel() override { DJModalViewController::showPanel(); }
    void hidePanel() override { DJModalViewController::hidePanel(); }
    // Its timers and its creation hold go too, as on a close by hand.
    void closeAtExit() override;
    void setDatabase(std::shared_ptr<DJRecordingsDatabase> database) override { database_ = std::move(database); }
    std::shared_ptr<DJRecordingsDatabase> const& database() const { return database_; }
    void setDelegate(DJRB_MainViewDelegate* delegate) override { delegate_ = delegate; }
    DJRB_MainViewDelegate* delegate() const { return delegate_; }

    void viewDidLoad() override;

    // Actions of the layout file.
    void onRecord(platform::ui::Control&) { onRecord(); }
    void onToggleEdit(platform::ui::Control&) { onToggleEdit(); }
    void onClose(platform::ui::Control&) { closeBrowser(); }
    void onRecord();
    void onToggleEdit();
    void closeBrowser();

    void updateRecordingStatus();
    void updateButtonsStatus();
    void timedUpdate();
    void previewEnded();
    void doChangePreview(int row);

    // The field editor's answers: true closes it, false keeps it open.
    bool doNewRecording(std::string const& text);
    bool doRenameRecording(std::string const& text);
    void doCancelNewRecording();

    // From the rows.
    void onCellSelected(int row);
    void onCellPlay(int row);
    void onCellExport(int row);
    void onCellDelete(int row);

    void onAudioFormatConverterDone(AudioFormatConverterController& sender) override;
    void onAudioFormatConverterCancelled(AudioFormatConverterController& sender) override;
    void onMultiExportDone(sharing::exportpanel::MultiExport& chooser) override;

    bool isRecording() const { return isRecording_; }
    bool isRowEditing() const { return isRowEditing_; }
    int previewingElement() const { return previewingElement_; }
    std::shared_ptr<platform::ui::Label> cellRecordingTimeLabel() const { return cellRecordingTimeLabel_; }
    void setCellRecordingTimeLabel(std::shared_ptr<platform::ui::Label> label) {
        cellRecordingTimeLabel_ = std::move(label);
    }
    bool isClosed() const { return closed_; }
    // The conversion dialog of the last export, while it shows.
    std::weak_ptr<AudioFormatConverterController> const& converterDialog() const { return converter_; }
    // The name editor last opened, while it shows.
    std::weak_ptr<ModalFieldEditor> const& nameEditor() const { return nameEditor_; }

    // Outlets.
    std::shared_ptr<UXCustomTableListHelper> const& list() const { return list_; }
    void setList(std::shared_ptr<UXCustomTableListHelper> v) { list_ = std::move(v); }
    std::shared_ptr<UXRowButton> const& recordButton() const { return recordButton_; }
    void setRecordButton(std::shared_ptr<UXRowButton> v) { recordButton_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& recordingHider() const { return recordingHider_; }
    void setRecordingHider(std::shared_ptr<platform::ui::View> v) { recordingHider_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& editToggle() const { return editToggle_; }
    void setEditToggle(std::shared_ptr<platform::ui::Button> v) { editToggle_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& backButton() const { return backButton_; }
    void setBackButton(std::shared_ptr<platform::ui::Button> v) { backButton_ = std::move(v); }

private:
    std::shared_ptr<DJRB_MainViewController> self();
    // The typed text as a recording name: the four refused characters and
    // the leaf-name check give the alert, an empty name a silent no.
    std::optional<std::string> nameFromText(std::string const& text) const;
    // The "New recording name" editor over the panel, for a new recording or a rename.
    void openNameEditor(std::string const& text, bool rename);
    void relayoutRow(int row);
    void exportCurrentRecording();
    void removeCurrentFile(std::optional<std::string> const& path) const;
    void stopTimers();

    DJRB_MainViewDelegate* delegate_ = nullptr;
    std::shared_ptr<DJRecordingsDatabase> database_;
    std::shared_ptr<UXCustomTableListHelper> list_;
    std::shared_ptr<UXRowButton> recordButton_;
    std::shared_ptr<platform::ui::View> recordingHider_;
    std::shared_ptr<platform::ui::Button> editToggle_;
    std::shared_ptr<platform::ui::Button> backButton_;
    std::shared_ptr<NXTimer> timer_;
    std::shared_ptr<NXTimer> endPreviewTimer_;
    std::shared_ptr<platform::ui::Label> cellRecordingTimeLabel_;
    std::shared_ptr<platform::runloop::Timer> delayedClose_;
    std::weak_ptr<AudioFormatConverterController> converter_;
    std::weak_ptr<ModalFieldEditor> nameEditor_;
    int previewingElement_ = -1;
    bool isRowEditing_ = false;
    bool isRecording_ = false;
    bool closed_ = false;
    // The creation's reference, given up by closeBrowser.
    std::shared_ptr<DJRB_MainViewController> createdSelf_;
};
