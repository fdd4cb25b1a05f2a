#pragma once
// The part the Wi-Fi export and import dialogs share: their layout's outlets,
// the show over a target view (a fade from 0.1 and a grow from half size of
// the inner panel over 0.25 s) and the hold each keeps on itself from its
// creation until it closes. Main thread only.
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace sharing::wifidialog {

class WiFiDialogViewController : public platform::ui::ViewController, public platform::ui::ClosedAtExit {
public:
    static constexpr double kShowSeconds = 0.25;

    explicit WiFiDialogViewController(std::string nibName);
    ~WiFiDialogViewController() override;

    // The layout classes, outlets and the Done action of both dialogs.
    static void registerLayoutClasses();

    virtual void onDoneHit() = 0;
    // Stops the dialog's server and closes it, telling no one.
    virtual void close() = 0;
    void closeAtExit() override { close(); }
    void onDoneHitAction(platform::ui::Control&) { onDoneHit(); }
    void animateShowDialog();
    bool shouldAutorotateToInterfaceOrientation(int) override { return true; }

    std::shared_ptr<platform::ui::View> const& targetView() const { return targetView_; }
    std::shared_ptr<platform::ui::Button> const& doneButton() const { return doneButton_; }
    std::shared_ptr<platform::ui::TextView> const& connectUrl() const { return connectUrl_; }
    std::shared_ptr<platform::ui::ProgressView> const& progressView() const { return progressView_; }
    std::shared_ptr<platform::ui::TextView> const& description() const { return description_; }
    std::shared_ptr<platform::ui::View> const& innerView() const { return innerView_; }
    void setDoneButton(std::shared_ptr<platform::ui::Button> v) { doneButton_ = std::move(v); }
    void setConnectUrl(std::shared_ptr<platform::ui::TextView> v) { connectUrl_ = std::move(v); }
    void setProgressView(std::shared_ptr<platform::ui::ProgressView> v) { progressView_ = std::move(v); }
    void setDescription(std::shared_ptr<platform::ui::TextView> v) { description_ = std::move(v); }
    void setInnerView(std::shared_ptr<platform::ui::View> v) { innerView_ = std::move(v); }

protected:
    // A new dialog of type D from its layout, holding itself until it closes.
    template <class D>
    static std::shared_ptr<D> makeHoldingItself() {
        static bool const registered = (D::registerLayoutClasses(), true);
        (void)registered;
        auto dialog = std::make_shared<D>();
        dialog->view();
        dialog->self_ = dialog;
        platform::ui::Application::shared().closeAtExit(std::static_pointer_cast<platform::ui::ClosedAtExit>(dialog));
        return dialog;
    }
    // The close's last steps: the server let go once the current event is
    // over (its own call may be on the stack), the view removed, the hold
    // given up, which may end the dialog.
    void finishClose(std::shared_ptr<void> server);
    // Runs step on the dialog, if it still lives, inside an animation block.
    template <class D>
    void animateWithDuration(double seconds, void (D::*step)()) {
        std::weak_ptr<D> weak = std::static_pointer_cast<D>(shared_from_this());
        MoreAnimations::animatePerformSelectorWithDuration(
            [weak, step] {
                if (auto self = weak.lock())
                    ((*self).*step)();
            },
            float(seconds));
    }
    void setTargetView(std::shared_ptr<platform::ui::View> v) { targetView_ = std::move(v); }
    // Shows the dialog over the target view with the address, once: the
    // target is cleared, so later calls do nothing.
    void showDialogWithAddress(std::string const& address);

private:
    void releaseOutlets();

    std::shared_ptr<platform::ui::View> targetView_;
    std::shared_ptr<platform::ui::Button> doneButton_;
    std::shared_ptr<platform::ui::TextView> connectUrl_;
    std::shared_ptr<platform::ui::ProgressView> progressView_;
    std::shared_ptr<platform::ui::TextView> description_;
    std::shared_ptr<platform::ui::View> innerView_;
    std::shared_ptr<WiFiDialogViewController> self_;
};

}  // namespace sharing::wifidialog
