/*
 * Keeps a stack of controllers and shows the last one's view in content_, under a bar built here
 * from plain views. Push, pop and replacement change stack_ first and then call show(), which
 * swaps the views, makes the appearance and delegate calls and refreshes the bar. Before this
 * controller's view is loaded, show() and updateBar() return at once, so early changes only affect
 * the stack; viewDidLoad builds the bar and then shows whatever is on top. layout() alone decides
 * how the bar and the content share the space.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutHookView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transition.h"
#include "platform/ui/View.h"

namespace platform::ui {

// A null root leaves the stack empty instead of storing a null entry.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root)
        stack_.push_back(std::move(root));
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

namespace {
Color barColour(BarStyle style) {
    return style == BarStyle::Black ? Color{0.05f, 0.05f, 0.05f, 1} : Color{0.43f, 0.52f, 0.64f, 1};
}
}  // namespace

void NavigationController::loadView() {
    // The controller owns the view and the view holds this callback, so a strong pointer would
    // keep both alive for good. shared_from_this also means the controller must already be held by
    // a shared_ptr when its view loads.
    std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
    setView(std::make_shared<LayoutHookView>(Screen::main().bounds(), [self] {
        if (auto n = self.lock())
            n->layout();
    }));
}

void NavigationController::layout() {
    // The layout callback may run before viewDidLoad has made the bar.
    if (!bar_)
        return;
    Rect b = view()->bounds();
    // In a 320 by 480 view the content gets y 44 and height 436, or the full 480 with the bar
    // hidden. The title leaves 80 free on each side, so it is 160 wide here.
    float top = barHidden_ ? 0 : kBarHeight;
    bar_->setHidden(barHidden_);
    bar_->setFrame({0, 0, b.width(), kBarHeight});
    title_->setFrame({80, 0, std::max(0.f, b.width() - 160), kBarHeight});
    content_->setFrame({0, top, b.width(), std::max(0.f, b.height() - top)});
    // The loaded check comes before view() is asked for, and the superview check skips a top
    // controller whose view has not yet been put in content_.
    if (auto t = topViewController(); t && t->isViewLoaded() && t->view()->superview() == content_)
        t->view()->setFrame(content_->bounds());
}

void NavigationController::setBarStyle(BarStyle style) {
    barStyle_ = style;
    if (bar_)
        bar_->setBackgroundColor(barColour(style));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    if (hidden == barHidden_)
        return;
    barHidden_ = hidden;
    // Before loading, only the flag is kept; the layout() call in viewDidLoad applies it.
    if (isViewLoaded())
        layout();
}

void NavigationController::setLeftItemViewForController(ViewController const& controller,
                                                        std::shared_ptr<View> view) {
    if (left_)
        left_->removeFromSuperview();
    // The owner's address is only compared, never followed, so this does not keep the controller
    // alive. There is one left view in all: setting one for another controller replaces it.
    leftOwner_ = view ? &controller : nullptr;
    left_ = std::move(view);
    updateBar();
}

void NavigationController::viewDidLoad() {
    auto v = view();
    Rect b = v->bounds();
    bar_ = std::make_shared<View>(Rect{0, 0, b.width(), kBarHeight});
    bar_->setBackgroundColor(barColour(barStyle_));
    title_ = std::make_shared<Label>(Rect{80, 0, b.width() - 160, kBarHeight});
    title_->setFont(Font::boldSystemFontOfSize(20));
    title_->setTextColor(Color{1, 1, 1, 1});
    title_->setTextAlignment(TextAlignment::Center);
    back_ = std::make_shared<Button>(Rect{5, 7, 70, 30});
    back_->setTitleColor(Color{1, 1, 1, 1}, ControlState::Normal);
    back_->setBackgroundColor(Color{0.33f, 0.42f, 0.55f, 1});
    std::weak_ptr<NavigationController> self = std::static_pointer_cast<NavigationController>(shared_from_this());
    back_->addTarget(
        nullptr,
        [self](Control&) {
            if (auto n = self.lock())
                n->popViewControllerAnimated(true);
        },
        ControlEvent::TouchUpInside);
    content_ = std::make_shared<View>(Rect{0, kBarHeight, b.width(), b.height() - kBarHeight});
    content_->setClipsToBounds(true);
    bar_->addSubview(title_);
    bar_->addSubview(back_);
    // The content goes in before the bar, so the bar lies on top of it.
    v->addSubview(content_);
    v->addSubview(bar_);
    layout();
    // This comes last because show() needs content_, and the updateBar() it calls needs the title
    // and back button.
    if (auto top = topViewController())
        show(top, nullptr, false, true);
}

void NavigationController::updateBar() {
    if (!isViewLoaded())
        return;
    auto top = topViewController();
    title_->setText(top ? top->title() : std::string());
    bool hasBack = stack_.size() > 1;
    back_->setHidden(!hasBack);
    if (hasBack) {
        // With A, B and C stacked, the button carries B's title, or "Back" if that is empty.
        auto const& below = stack_[stack_.size() - 2]->title();
        back_->setTitle(below.empty() ? std::string("Back") : below, ControlState::Normal);
    }
    if (left_) {
        // The left view and the back button share the same place, so the view appears only with a
        // single controller on the stack, and only if that is its owner. When another is pushed,
        // it leaves the bar but stays in left_ for the return.
        bool showLeft = !hasBack && top && top.get() == leftOwner_;
        if (showLeft && left_->superview() != bar_) {
            Rect f = left_->frame();
            // The view keeps its size and is centred vertically: a height of 30 gives y 7.
            left_->setFrame({5, (kBarHeight - f.height()) / 2, f.width(), f.height()});
            bar_->addSubview(left_);
        } else if (!showLeft && left_->superview() == bar_) {
            left_->removeFromSuperview();
        }
    }
}

// The caller has already updated stack_, so the callbacks made here see the new stack. outgoing is
// null on the first showing; incoming is null when the stack was emptied, which leaves content_
// bare and skips the delegate.
void NavigationController::show(std::shared_ptr<ViewController> const& incoming,
                                std::shared_ptr<ViewController> const& outgoing, bool animated, bool forward) {
    if (!isViewLoaded())
        return;
    if (animated)
        Transition::begin(*content_, forward ? TransitionType::PushFromRight : TransitionType::PushFromLeft,
                          kPushSeconds);
    if (outgoing) {
        outgoing->viewWillDisappear(animated);
        outgoing->view()->removeFromSuperview();
        outgoing->viewDidDisappear(animated);
    }
    // Locked once, so the delegate stays alive until both of its calls are done.
    auto d = delegate();
    if (incoming) {
        auto v = incoming->view();
        // The frame is set before viewWillAppear, so the controller finds its view at its new
        // size.
        v->setFrame(content_->bounds());
        if (d)
            d->navigationControllerWillShowViewController(*this, *incoming, animated);
        incoming->viewWillAppear(animated);
        content_->addSubview(v);
        incoming->viewDidAppear(animated);
    }
    // The bar is refreshed after the appearance calls, so a title set during them is picked up.
    updateBar();
    if (incoming && d)
        d->navigationControllerDidShowViewController(*this, *incoming, animated);
}

void NavigationController::pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller)
        return;
    // The old top must be read before the push; afterwards it would be the new controller itself.
    auto outgoing = topViewController();
    stack_.push_back(controller);
    show(controller, outgoing, animated, true);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2)
        return nullptr;
    // This copy keeps the controller alive through its disappearance calls and hands it to the
    // caller.
    auto popped = stack_.back();
    stack_.pop_back();
    show(stack_.back(), popped, animated, false);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() < 2)
        return {};
    auto outgoing = stack_.back();
    // From A, B, C this returns B and C and leaves A. Only C gets disappearance calls, as B's view
    // was not the one on show.
    std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    show(stack_.front(), outgoing, animated, false);
    return popped;
}

void NavigationController::setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers,
                                                      bool animated) {
    auto outgoing = topViewController();
    stack_ = std::move(controllers);
    auto incoming = topViewController();
    // With the same controller still on top there is nothing to swap, but the back button may
    // change: going from A, B to B alone hides it. No appearance or delegate calls are made.
    if (incoming == outgoing) {
        updateBar();
        return;
    }
    // A replaced stack counts as a forward move, so an animated one comes in from the right even
    // if the new stack is shorter.
    show(incoming, outgoing, animated, true);
}

}  // namespace platform::ui
