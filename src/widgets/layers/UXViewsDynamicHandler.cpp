/*
 * Opens and closes layers over a destination view, making each layer's controller only when it is
 * first needed. The handler owns the items, an item shares ownership of its controller, and the
 * pointers back from controller to item and handler are plain ones that have to be cleared by
 * hand. Opening an item first closes the others of its group through the handler, then places the
 * view by group. The transition methods only start an animation on a view and then go through the
 * same open and close.
 */
#include "widgets/layers/UXViewsDynamicHandler.h"

#include "foundation/paths/Extensions.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using platform::ui::TransitionType;
using platform::ui::View;
namespace Orientation = platform::ui::Orientation;

UXViewsDynamicViewController::~UXViewsDynamicViewController() { viewsDynamicHandler_ = nullptr; }

void UXViewsDynamicViewController::viewDidUnload() {
    setView(nullptr);
    viewsDynamicHandler_ = nullptr;
}

// ---- items

std::shared_ptr<View> UXViewsDynamicHandlerItem::findViewAboveGroup(int group) const {
    if (!viewsDynamicHandler_)
        return nullptr;
    // Closed items are passed over even when they keep a controller, so asking for a view here
    // can't bring back one that close dropped.
    for (const auto& item : viewsDynamicHandler_->items())
        if (item->opened_ && item->group_ > group && item->viewController_)
            return item->viewController_->view();
    return nullptr;
}

void UXViewsDynamicHandlerItem::open() {
    if (!viewsDynamicHandler_)
        return;
    // Group 0 means ungrouped: such items stay open side by side.
    if (group_ != 0)
        viewsDynamicHandler_->closeGroupBut(group_, this);
    auto destination = viewsDynamicHandler_->destinationView();
    // An open item has a controller, because opened_ is set only after one was made and close
    // clears opened_ whenever it drops it. Opening again just raises the view within its group's
    // place.
    if (opened_) {
        auto view = viewController_->view();
        if (auto above = findViewAboveGroup(group_); above && destination)
            destination->insertSubviewBelow(view, *above);
        else if (destination)
            destination->bringSubviewToFront(*view);
    } else {
        if (!viewController_) {
            // Only registered controller classes of our kind are made.
            auto made = std::dynamic_pointer_cast<UXViewsDynamicViewController>(
                platform::ui::LayoutRegistry::make(viewControllerClassName_));
            if (!made)
                return;
            // The nib name and both back pointers are set before view() is first asked for below,
            // so they are in place when the view loads.
            made->setNibName(nibName_);
            made->setViewsDynamicHandler(viewsDynamicHandler_);
            made->setViewsHandlerItem(this);
            viewController_ = std::move(made);
        }
        // The controller made above is kept, so a later open with a destination uses it instead of
        // making another.
        if (!destination)
            return;
        auto view = viewController_->view();
        // With groups 1 and 3 open, a view of group 2 goes in right under that of group 3; with
        // only group 1 open it goes on top.
        if (auto above = findViewAboveGroup(group_))
            destination->insertSubviewBelow(view, *above);
        else
            destination->addSubview(view);
        view->setFrame(destination->bounds());
        opened_ = true;
        viewController_->dynamicViewDidOpen();
    }
    // Reached both by a fresh open and by raising an open item, while dynamicViewDidOpen is called
    // for the fresh one alone.
    viewController_->dynamicViewDidAppear();
}

void UXViewsDynamicHandlerItem::close() {
    if (!opened_)
        return;
    // This copy keeps the controller alive until close returns, even after viewController_ is
    // reset.
    auto controller = viewController_;
    // viewDidUnload can have dropped the view while the item is still open; then there is nothing
    // to remove.
    if (controller->isViewLoaded())
        controller->view()->removeFromSuperview();
    controller->dynamicViewDidClose();
    controller->setView(nullptr);
    // With the keep flag on, only the view is dropped: the controller stays linked, and the next
    // open skips making it and asks it for a view again.
    if (!viewsDynamicHandler_ || !viewsDynamicHandler_->keepViewControllersLoaded()) {
        controller->setViewsDynamicHandler(nullptr);
        controller->setViewsHandlerItem(nullptr);
        viewController_.reset();
    }
    opened_ = false;
}

void UXViewsDynamicHandlerItem::openWithTransitionInView(const UXViewTransition& transition, View& view) {
    platform::ui::Transition::begin(view, transition.type, transition.duration);
    // The transition has to begin before the views change, since it covers the change that
    // follows.
    open();
}

void UXViewsDynamicHandlerItem::closeWithTransitionInView(const UXViewTransition& transition, View& view) {
    platform::ui::Transition::begin(view, transition.type, transition.duration);
    if (viewController_)
        close();
}

void UXViewsDynamicHandlerItem::openWithTransitionFade() {
    // Without a destination there is no view to animate, so plain open decides what can still be
    // done.
    if (!viewsDynamicHandler_ || !viewsDynamicHandler_->destinationView())
        return open();
    openWithTransitionInView(createTransitionOfTypeAndSubTypeWithDuration(Fade, 0, kShortcutSeconds),
                             *viewsDynamicHandler_->destinationView());
}

void UXViewsDynamicHandlerItem::openWithTransitionPushRight() {
    if (!viewsDynamicHandler_ || !viewsDynamicHandler_->destinationView())
        return open();
    openWithTransitionInView(createTransitionOfTypeAndSubTypeWithDuration(Push, 1, kShortcutSeconds),
                             *viewsDynamicHandler_->destinationView());
}

void UXViewsDynamicHandlerItem::openWithTransitionPushLeft() {
    if (!viewsDynamicHandler_ || !viewsDynamicHandler_->destinationView())
        return open();
    openWithTransitionInView(createTransitionOfTypeAndSubTypeWithDuration(Push, 2, kShortcutSeconds),
                             *viewsDynamicHandler_->destinationView());
}

UXViewTransition UXViewsDynamicHandlerItem::createTransitionOfTypeAndSubTypeWithDuration(TransitionKind type,
                                                                                         int direction, float seconds) {
    auto window = platform::ui::Application::shared().keyWindow();
    // With no key window the directions are those of portrait.
    int orientation = window ? window->orientation() : Orientation::Portrait;
    return createTransitionOfTypeAndSubTypeWithDuration(type, direction, seconds, orientation);
}

UXViewTransition UXViewsDynamicHandlerItem::createTransitionOfTypeAndSubTypeWithDuration(TransitionKind type,
                                                                                         int direction, float seconds,
                                                                                         int orientation) {
    UXViewTransition t;
    t.duration = seconds;
    // A new UXViewTransition already has the type Fade, so only its duration needed setting.
    if (type == Fade)
        return t;
    // A push without a direction comes from the left, as the platform's does.
    t.type = TransitionType::PushFromLeft;
    if (direction != 1 && direction != 2)
        return t;
    // Directions are meant as the user sees them, and the edge is turned to match the orientation:
    // direction 1 is PushFromRight in Portrait, PushFromLeft in PortraitUpsideDown and
    // PushFromBottom in LandscapeLeft. Direction 2 takes the opposite edge each time.
    bool one = direction == 1;
    switch (orientation) {
        case Orientation::Portrait: t.type = one ? TransitionType::PushFromRight : TransitionType::PushFromLeft; break;
        case Orientation::PortraitUpsideDown:
            t.type = one ? TransitionType::PushFromLeft : TransitionType::PushFromRight;
            break;
        case Orientation::LandscapeLeft:
            t.type = one ? TransitionType::PushFromBottom : TransitionType::PushFromTop;
            break;
        // Takes every orientation value not listed above.
        default: t.type = one ? TransitionType::PushFromTop : TransitionType::PushFromBottom; break;
    }
    return t;
}

// ---- handler

UXViewsDynamicHandler::~UXViewsDynamicHandler() {
    // Controllers kept beyond us must not reach back.
    for (auto& item : items_)
        if (item->viewController()) {
            item->viewController()->setViewsDynamicHandler(nullptr);
            // The items are destroyed along with the handler, so this pointer would dangle too.
            item->viewController()->setViewsHandlerItem(nullptr);
        }
}

UXViewsDynamicHandlerItem& UXViewsDynamicHandler::itemForNibClassName(const std::string& nibName,
                                                                      const std::string& className) {
    auto item = std::make_unique<UXViewsDynamicHandlerItem>();
    item->setNibName(nibName);
    item->setViewControllerClassName(className);
    item->setViewsDynamicHandler(this);
    items_.push_back(std::move(item));
    // The reference outlives later additions: the vector holds pointers, so its growth moves those
    // and not the items. Asking twice for the same names gives two separate items, both in group 0
    // until setGroup is called.
    return *items_.back();
}

UXViewsDynamicHandlerItem& UXViewsDynamicHandler::itemForPlatformNibClassName(const std::string& nibName,
                                                                              const std::string& className) {
    return itemForNibClassName(EncodeExtension::stringForPlatformNibName(nibName), className);
}

void UXViewsDynamicHandler::closeGroupBut(int group, const UXViewsDynamicHandlerItem* except) {
    // Items that aren't open are unaffected, as close returns at once for them.
    for (auto& item : items_)
        if (item->group() == group && item.get() != except)
            item->close();
}

void UXViewsDynamicHandler::closeAllItems() {
    for (auto& item : items_)
        item->close();
}

void UXViewsDynamicHandler::willRotateToInterfaceOrientation(int orientation) {
    // Goes by the controller and not by opened_, so a controller kept after its item was closed
    // still hears of rotations.
    for (auto& item : items_)
        if (item->viewController())
            item->viewController()->dynamicViewWillChangeInterfaceOrientation(orientation);
}

void UXViewsDynamicHandler::didChangeInterfaceOrientation(int orientation) {
    for (auto& item : items_)
        if (item->viewController())
            item->viewController()->dynamicViewDidChangeInterfaceOrientation(orientation);
}
