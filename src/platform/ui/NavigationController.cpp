#include "platform/ui/NavigationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transition.h"
#include "platform/ui/View.h"

namespace platform::ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root)
        stack_.push_back(std::move(root));
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::viewDidLoad() {
    auto v = view();
    Rect b = v->bounds();
    bar_ = std::make_shared<View>(Rect{0, 0, b.width(), kBarHeight});
    bar_->setBackgroundColor(Color{0.43f, 0.52f, 0.64f, 1});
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
    v->addSubview(content_);
    v->addSubview(bar_);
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
        auto const& below = stack_[stack_.size() - 2]->title();
        back_->setTitle(below.empty() ? std::string("Back") : below, ControlState::Normal);
    }
}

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
    if (incoming) {
        auto v = incoming->view();
        v->setFrame(content_->bounds());
        incoming->viewWillAppear(animated);
        content_->addSubview(v);
        incoming->viewDidAppear(animated);
    }
    updateBar();
}

void NavigationController::pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller)
        return;
    auto outgoing = topViewController();
    stack_.push_back(controller);
    show(controller, outgoing, animated, true);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2)
        return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    show(stack_.back(), popped, animated, false);
    return popped;
}

}  // namespace platform::ui
