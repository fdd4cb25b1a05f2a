#pragma once
// View controllers made from layout files and shown as layers of one
// destination view, ordered by group: a layer of a higher group stays above
// those of lower ones, and each non-zero group has at most one open layer.
// Controllers are made by their registered class name.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Transition.h"
#include "platform/ui/ViewController.h"

class UXViewsDynamicHandler;
class UXViewsDynamicHandlerItem;

class UXViewsDynamicViewController : public platform::ui::ViewController {
public:
    using ViewController::ViewController;
    ~UXViewsDynamicViewController() override;

    virtual void dynamicViewDidAppear() {}
    virtual void dynamicViewDidOpen() {}
    virtual void dynamicViewDidClose() {}
    virtual void dynamicViewDidChangeInterfaceOrientation(int) {}
    virtual void dynamicViewWillChangeInterfaceOrientation(int) {}
    // Drops the view and the handler.
    void viewDidUnload();

    UXViewsDynamicHandler* viewsDynamicHandler() const { return viewsDynamicHandler_; }
    void setViewsDynamicHandler(UXViewsDynamicHandler* handler) { viewsDynamicHandler_ = handler; }
    UXViewsDynamicHandlerItem* viewsHandlerItem() const { return viewsHandlerItem_; }
    void setViewsHandlerItem(UXViewsDynamicHandlerItem* item) { viewsHandlerItem_ = item; }

private:
    UXViewsDynamicHandler* viewsDynamicHandler_ = nullptr;
    UXViewsDynamicHandlerItem* viewsHandlerItem_ = nullptr;
};

// A transition of a view's look, as createTransitionOfTypeAndSubTypeWithDuration makes it.
struct UXViewTransition {
    platform::ui::TransitionType type = platform::ui::TransitionType::Fade;
    double duration = 0;
};

class UXViewsDynamicHandlerItem {
public:
    enum TransitionKind { Fade, Push };
    static constexpr double kShortcutSeconds = 0.25;

    void open();
    void close();
    // The transition runs on view's look over the change.
    void openWithTransitionInView(const UXViewTransition& transition, platform::ui::View& view);
    void closeWithTransitionInView(const UXViewTransition& transition, platform::ui::View& view);
    void openWithTransitionFade();
    void openWithTransitionPushRight();
    void openWithTransitionPushLeft();
    // The view of the first open item, in the handler's order, of a higher group.
    std::shared_ptr<platform::ui::View> findViewAboveGroup(int group) const;
    // Direction 0 is none; 1 and 2 follow the status bar orientation.
    static UXViewTransition createTransitionOfTypeAndSubTypeWithDuration(TransitionKind type, int direction,
                                                                         float seconds);
    static UXViewTransition createTransitionOfTypeAndSubTypeWithDuration(TransitionKind type, int direction,
                                                                         float seconds, int orientation);

    const std::shared_ptr<UXViewsDynamicViewController>& viewController() const { return viewController_; }
    const std::string& nibName() const { return nibName_; }
    void setNibName(std::string name) { nibName_ = std::move(name); }
    const std::string& viewControllerClassName() const { return viewControllerClassName_; }
    void setViewControllerClassName(std::string name) { viewControllerClassName_ = std::move(name); }
    UXViewsDynamicHandler* viewsDynamicHandler() const { return viewsDynamicHandler_; }
    void setViewsDynamicHandler(UXViewsDynamicHandler* handler) { viewsDynamicHandler_ = handler; }
    int group() const { return group_; }
    void setGroup(int group) { group_ = group; }
    bool opened() const { return opened_; }

private:
    std::shared_ptr<UXViewsDynamicViewController> viewController_;
    std::string nibName_;
    std::string viewControllerClassName_;
    UXViewsDynamicHandler* viewsDynamicHandler_ = nullptr;
    int group_ = 0;
    bool opened_ = false;
};

class UXViewsDynamicHandler {
public:
    UXViewsDynamicHandler() = default;
    ~UXViewsDynamicHandler();
    UXViewsDynamicHandler(const UXViewsDynamicHandler&) = delete;
    UXViewsDynamicHandler& operator=(const UXViewsDynamicHandler&) = delete;

    UXViewsDynamicHandlerItem& itemForNibClassName(const std::string& nibName, const std::string& className);
    // The nib name made for the device first.
    UXViewsDynamicHandlerItem& itemForPlatformNibClassName(const std::string& nibName, const std::string& className);
    void closeGroupBut(int group, const UXViewsDynamicHandlerItem* except);
    void closeAllItems();
    void willRotateToInterfaceOrientation(int orientation);
    void didChangeInterfaceOrientation(int orientation);

    const std::vector<std::unique_ptr<UXViewsDynamicHandlerItem>>& items() const { return items_; }
    const std::shared_ptr<platform::ui::View>& destinationView() const { return destinationView_; }
    void setDestinationView(std::shared_ptr<platform::ui::View> view) { destinationView_ = std::move(view); }
    bool keepViewControllersLoaded() const { return keepViewControllersLoaded_; }
    void setKeepViewControllersLoaded(bool on) { keepViewControllersLoaded_ = on; }

private:
    std::vector<std::unique_ptr<UXViewsDynamicHandlerItem>> items_;
    std::shared_ptr<platform::ui::View> destinationView_;
    bool keepViewControllersLoaded_ = false;
};
