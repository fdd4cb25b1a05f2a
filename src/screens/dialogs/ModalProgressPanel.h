#pragma once
// The one shared progress dialog: a dimmed full-size view with a box holding
// a title, a description, an operation line, a progress bar, a text about
// cancelling and one button. Long tasks of the model run it through its
// progress-panel service. Not a counted panel: it leaves the frame rate alone.
// Main thread only.

#include "model/services/ProgressPanelService.h"

#include <memory>
#include <string>

namespace platform::ui {
class View;
}
class ModalProgressViewController;

class ModalProgressPanel : public ProgressPanelService {
public:
    // Created on first use and kept for the run.
    static std::shared_ptr<ModalProgressPanel> const& shared();

    // Shows a fresh dialog over the view, progress 0 and every text empty. A
    // dialog still shown is closed first, so its tick stops calling a delegate
    // it no longer belongs to.
    void runInViewWithDelegate(std::shared_ptr<platform::ui::View> const& view, ModalProgressPanelDelegate* delegate);
    void runInViewWithDelegate(const ViewHandle& view, ModalProgressPanelDelegate* delegate) override;

    // Each does nothing while no dialog shows.
    void setTitle(const std::string& text) override;
    void setDescription(const std::string& text) override;
    void setCancelInfo(const std::string& text) override;
    void setOperation(const std::string& text) override;
    void setCancelButton(const std::string& title) override;
    void setProgress(float progress) override;
    void close() override;

    // Not owned.
    ModalProgressPanelDelegate* delegate() const { return delegate_; }
    void setDelegate(ModalProgressPanelDelegate* delegate) { delegate_ = delegate; }
    // The dialog while it shows; none once closing.
    std::shared_ptr<ModalProgressViewController> const& viewController() const { return viewController_; }
    void setViewController(std::shared_ptr<ModalProgressViewController> controller) {
        viewController_ = std::move(controller);
    }

private:
    std::shared_ptr<ModalProgressViewController> viewController_;
    ModalProgressPanelDelegate* delegate_ = nullptr;
};
