#pragma once
// One shared progress panel from the layout file "UXProgressView": title,
// message, status text, a progress bar and a cancel button. It lives from
// the first shared() until dismiss(), shown in the master controller's view
// or else the key window. What is set before its view loads waits for it,
// except the status text and the progress. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class Button;
class Label;
class View;
}  // namespace platform::ui

class UXProgressView : public platform::ui::ViewController {
public:
    using Selector = platform::ui::Control::Action;

    explicit UXProgressView(std::string nibName = "UXProgressView");
    // Layout files can set its outlets once this has run.
    static void registerLayoutClass();

    static std::shared_ptr<UXProgressView> shared();
    // Made once from that layout file (the class's own name when empty).
    static std::shared_ptr<UXProgressView> sharedWithNibBundle(const std::string& nibName,
                                                               const std::string& bundle = {});
    // Not owned.
    static void assignMasterViewController(std::weak_ptr<platform::ui::ViewController> master);
    static bool showShared();
    static void dismiss();
    static void setSharedStatusText(const std::string& text);
    static void updateSharedProgress(float progress);
    // The target is not owned: the call does nothing once it is gone.
    static std::shared_ptr<UXProgressView> showWithTitleMessageCancelButtonTitleTargetCancelSelector(
        const std::string& title, const std::string& message, const std::string& cancelTitle,
        std::weak_ptr<void> target, Selector cancelSelector);

    // False when there is neither a master controller nor a key window.
    bool show();
    void setTitle(const std::string& text);
    void setMessage(const std::string& text);
    void setStatusText(const std::string& text);
    void updateProgress(float progress);
    void setCancelButtonTitleTargetSelector(const std::string& title, std::weak_ptr<void> target, Selector selector);
    // Every touch event goes to the cancel button, so the cancel call runs.
    void didReceiveMemoryWarning();

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;

    const std::shared_ptr<platform::ui::View>& progressBar() const { return progressBar_; }
    void setProgressBar(std::shared_ptr<platform::ui::View> v) { progressBar_ = std::move(v); }
    const std::shared_ptr<platform::ui::Button>& cancelButton() const { return cancelButton_; }
    void setCancelButton(std::shared_ptr<platform::ui::Button> v) { cancelButton_ = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<platform::ui::Label> v) { titleLabel_ = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& messageLabel() const { return messageLabel_; }
    void setMessageLabel(std::shared_ptr<platform::ui::Label> v) { messageLabel_ = std::move(v); }
    const std::shared_ptr<platform::ui::Label>& statusLabel() const { return statusLabel_; }
    void setStatusLabel(std::shared_ptr<platform::ui::Label> v) { statusLabel_ = std::move(v); }

private:
    void applyCancel();

    std::shared_ptr<platform::ui::View> progressBar_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> messageLabel_;
    std::shared_ptr<platform::ui::Label> statusLabel_;
    std::optional<std::string> titleText_;
    std::optional<std::string> messageText_;
    std::optional<std::string> cancelTitle_;
    Selector cancelSel_;
    std::weak_ptr<void> target_;
};
