#pragma once
// The base of every full-screen panel that slides up over the screens: made
// by class name from the layout file of that name, shown and hidden after a
// short delay, counted open by the application centre while shown. A panel
// that disposes of itself holds itself from its show to the end of its hide.

#include "foundation/timers/NXViewAnimator.h"
#include "model/services/PanelService.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class AppMainController;

class DJModalViewController : public platform::ui::ViewController,
                              public ModalPanel,
                              public NXViewAnimatorAnnouncements,
                              public platform::ui::ClosedAtExit {
public:
    using Rect = platform::ui::Rect;
    using ViewController::ViewController;

    // A new panel of a registered class, its layout file named after it.
    static std::shared_ptr<DJModalViewController> createByClassName(std::string const& name);
    template <class T>
    static void registerClass(std::string const& name) {
        registry()[name] = [name] { return std::make_shared<T>(name); };
    }

    void showPanel() override;
    void hidePanel() override;
    void togglePanel();
    void animatePanel(bool show);
    bool isVisiblePanel() const { return isPanelVisible_; }
    bool isPanelVisible() const { return isPanelVisible_; }
    std::shared_ptr<NXViewAnimator> const& viewAnimator() const { return viewAnimator_; }
    Rect shownWithLayout() const { return shownWithLayout_; }
    // The main controller registered with the application centre.
    static AppMainController* mainSuperViewController();

    virtual bool isPanelBelowTopBar() const { return false; }
    virtual bool isPanelSystemModal() const { return false; }
    virtual void viewWillShowWithChangedLayout() {}
    virtual bool isPanelAutoDispose() const { return false; }
    virtual void didEndModalViewShowSequence();
    virtual void didEndModalViewHideSequence();
    virtual void setViewFrame(Rect frame);

    // At the application's end, once shown: lets go at once, as a finished
    // hide does, without sliding and without the appearance calls that would
    // act on the model. A panel with holds of its own on itself (timers, a
    // creation hold) lets go of them too.
    void closeAtExit() override;

    void viewAnimatorDidShowView() override;
    void viewAnimatorDidHideView() override;
    bool answersViewAnimatorDidShowView() const override { return true; }
    bool answersViewAnimatorDidHideView() const override { return true; }

    static constexpr float kTopBarHeight = 26;
    static constexpr double kDelay = 0.01;

private:
    static std::map<std::string, std::function<std::shared_ptr<DJModalViewController>()>>& registry();
    void showDelayed();
    void hideDelayed();

    std::shared_ptr<NXViewAnimator> viewAnimator_;
    bool isPanelVisible_ = false;
    Rect shownWithLayout_{};
    std::shared_ptr<DJModalViewController> heldSelf_;
};
