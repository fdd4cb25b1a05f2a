#pragma once
// The progress dialog's controller, made from the layout file
// "ModalProgressViewController" for one showing: the box zooms in over a
// darkening background, a delegate that has a tick gets it every 0.1 s, and
// after closing the view fades out and the controller lets itself go.

#include "model/services/ProgressPanelService.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <memory>

class ModalProgressPanel;

class ModalProgressViewController : public platform::ui::ViewController {
public:
    static constexpr double kZoomSeconds = 0.25;
    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kTickSeconds = 0.1;
    static constexpr float kStartScale = 0.5f;
    static constexpr float kStartAlpha = 0.1f;

    ModalProgressViewController() : ViewController("ModalProgressViewController") {}
    ~ModalProgressViewController() override;
    // The layout file's classes, outlets and action; done once.
    static void registerLayoutClasses();

    void viewDidLoad() override;
    void onCancel(platform::ui::Control& sender);
    void onCancel();
    // Stops the tick, takes the box away, leaves the panel and fades out;
    // a second call does nothing.
    void close();
    void closedWithAnimation();
    void animateShowDialog();
    void releaseOutlets();
    bool isClosing() const { return closing_; }
    bool isTicking() const { return timer_ != nullptr; }

    std::shared_ptr<platform::ui::ProgressView> const& progress() const { return progress_; }
    void setProgress(std::shared_ptr<platform::ui::ProgressView> v) { progress_ = std::move(v); }
    std::shared_ptr<platform::ui::TextView> const& titleText() const { return titleText_; }
    void setTitleText(std::shared_ptr<platform::ui::TextView> v) { titleText_ = std::move(v); }
    std::shared_ptr<platform::ui::TextView> const& description() const { return description_; }
    void setDescription(std::shared_ptr<platform::ui::TextView> v) { description_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& operation() const { return operation_; }
    void setOperation(std::shared_ptr<platform::ui::Label> v) { operation_ = std::move(v); }
    std::shared_ptr<platform::ui::TextView> const& cancelInfo() const { return cancelInfo_; }
    void setCancelInfo(std::shared_ptr<platform::ui::TextView> v) { cancelInfo_ = std::move(v); }
    std::shared_ptr<platform::ui::Button> const& cancelButton() const { return cancelButton_; }
    void setCancelButton(std::shared_ptr<platform::ui::Button> v) { cancelButton_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& innerView() const { return innerView_; }
    void setInnerView(std::shared_ptr<platform::ui::View> v) { innerView_ = std::move(v); }
    // Not owned.
    ModalProgressPanel* progressPanel() const { return progressPanel_; }
    void setProgressPanel(ModalProgressPanel* panel) { progressPanel_ = panel; }

private:
    std::shared_ptr<platform::ui::ProgressView> progress_;
    std::shared_ptr<platform::ui::TextView> titleText_, description_, cancelInfo_;
    std::shared_ptr<platform::ui::Label> operation_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::shared_ptr<platform::ui::View> innerView_;
    ModalProgressPanel* progressPanel_ = nullptr;
    // The delegate the dialog was opened for.
    ModalProgressPanelDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::runloop::Timer> timer_;
    // Held from the start of the fade to its end.
    std::shared_ptr<ModalProgressViewController> heldSelf_;
    bool closing_ = false;
};
