/*
 * Shows and hides a view by moving it between two stored frames, either at once or as an animated
 * slide. The factories take the view's current frame as the visible one and derive the hidden one
 * from an offset, and visibility changes then go through setVisibleAnimating. An animated change
 * announces its start, runs slide, and announces its end from the completion callback; a hide can
 * first wait on a main run loop timer. The visible_ flag, pendingHide_ and the slide_ counter are
 * shared by these steps, so that a later request can overrule a waiting hide or an unfinished
 * slide.
 */
#include "foundation/timers/NXViewAnimator.h"

#include <cstdio>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

// Ids are a process-wide counter as eight hex digits, so the first is 00000001 and the tenth
// 0000000A. A 32-bit value needs at most eight digits plus the terminator, which fits the buffer.
std::string nextAnimationId() {
    static std::uint32_t serial = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%08X", ++serial);
    return text;
}

}  // namespace

NXViewAnimator::NXViewAnimator(Key) : animationId_(nextAnimationId()) {}

NXViewAnimator::~NXViewAnimator() { cancelDelayedHide(); }

std::shared_ptr<NXViewAnimator> NXViewAnimator::make() { return std::make_shared<NXViewAnimator>(Key{}); }

void NXViewAnimator::initForViewControllerSlidingHorizontalAndVertical(const ControllerPtr& controller,
                                                                       float horizontal, float vertical) {
    viewController_ = controller;
    initForViewSlidingHorizontalAndVertical(controller ? controller->view() : nullptr, horizontal, vertical);
}

// The view must be at its shown position when this runs, because its current frame becomes the
// visible one. The closing call moves and hides the view without animation, but does nothing if
// visible_ is already false.
void NXViewAnimator::initForViewSlidingHorizontalAndVertical(const ViewPtr& view, float horizontal, float vertical) {
    view_ = view;
    if (view_) {
        rectWhenVisible_ = view_->frame();
        rectWhenHidden_ = rectWhenVisible_.offset(horizontal, vertical);
    }
    setVisibleAnimating(false, false);
}

namespace {
enum class Side { Bottom, Top, Right, Left };

// How far the hidden frame lies from the visible one: one full view size towards the given side. A
// 320 by 480 view gives {0, 480} for Bottom and {-320, 0} for Left; a null view gives no offset.
std::pair<float, float> offsets(const NXViewAnimator::ViewPtr& view, Side side) {
    if (!view)
        return {0.0F, 0.0F};
    auto size = view->frame().size;
    switch (side) {
        case Side::Bottom: return {0.0F, size.height};
        case Side::Top: return {0.0F, -size.height};
        case Side::Right: return {size.width, 0.0F};
        case Side::Left: break;
    }
    return {-size.width, 0.0F};
}

std::shared_ptr<NXViewAnimator> forController(const NXViewAnimator::ControllerPtr& c, Side side) {
    auto [h, v] = offsets(c ? c->view() : nullptr, side);
    return NXViewAnimator::createForViewControllerSlidingHorizontalAndVertical(c, h, v);
}

std::shared_ptr<NXViewAnimator> forView(const NXViewAnimator::ViewPtr& view, Side side) {
    auto [h, v] = offsets(view, side);
    return NXViewAnimator::createForViewSlidingHorizontalAndVertical(view, h, v);
}
}  // namespace

std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewControllerSlidingBottom(const ControllerPtr& c) {
    return forController(c, Side::Bottom);
}
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewControllerSlidingTop(const ControllerPtr& c) {
    return forController(c, Side::Top);
}
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewControllerSlidingRight(const ControllerPtr& c) {
    return forController(c, Side::Right);
}
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewControllerSlidingLeft(const ControllerPtr& c) {
    return forController(c, Side::Left);
}
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewSlidingBottom(const ViewPtr& view) {
    return forView(view, Side::Bottom);
}
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewSlidingTop(const ViewPtr& view) {
    return forView(view, Side::Top);
}
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewSlidingRight(const ViewPtr& view) {
    return forView(view, Side::Right);
}
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewSlidingLeft(const ViewPtr& view) {
    return forView(view, Side::Left);
}

std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewControllerSlidingHorizontalAndVertical(
    const ControllerPtr& controller, float horizontal, float vertical) {
    auto animator = make();
    animator->initForViewControllerSlidingHorizontalAndVertical(controller, horizontal, vertical);
    return animator;
}

std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewSlidingHorizontalAndVertical(const ViewPtr& view,
                                                                                          float horizontal,
                                                                                          float vertical) {
    auto animator = make();
    animator->initForViewSlidingHorizontalAndVertical(view, horizontal, vertical);
    return animator;
}

std::shared_ptr<NXViewAnimator> NXViewAnimator::createForViewController(const ControllerPtr& controller) {
    auto animator = make();
    animator->viewController_ = controller;
    animator->view_ = controller ? controller->view() : nullptr;
    return animator;
}

// Unlike the sliding factories, this records no frames and leaves the view's position and hidden
// state alone.
std::shared_ptr<NXViewAnimator> NXViewAnimator::createForView(const ViewPtr& view) {
    auto animator = make();
    animator->view_ = view;
    return animator;
}

void NXViewAnimator::setVisibleAnimating(bool visible, bool animating) {
    // Repeating the current state does nothing, so a second hide during the delay does not restart
    // the timer.
    if (visible == visible_)
        return;
    // Holds the requested state, not what is on screen: it is already false while a delayed hide
    // waits or a hide slide runs. It is updated even without a view.
    visible_ = visible;
    if (visible)
        cancelDelayedHide();
    if (!view_)
        return;
    if (!animating) {
        if (visible) {
            setFrameToShow();
        } else {
            setFrameToHide();
        }
        view_->setHidden(!visible);
        return;
    }
    if (visible) {
        // Unhidden before the slide, since a hidden view would move unseen.
        view_->setHidden(false);
        sendAnnounce(Announcement::WillShow);
        slide(rectWhenVisible_);
        return;
    }
    if (additionalTimeBeforeHide_ != 0.0) {
        // A weak pointer, so the waiting timer does not keep the animator alive.
        std::weak_ptr<NXViewAnimator> weak = weak_from_this();
        pendingHide_ = platform::runloop::RunLoop::main().scheduleTimer(
            additionalTimeBeforeHide_, false,
            [weak](platform::runloop::Timer&) {
                if (auto self = weak.lock())
                    self->delayedHide();
            },
            platform::runloop::Mode::Default);
        return;
    }
    sendAnnounce(Announcement::WillHide);
    slide(rectWhenHidden_);
}

void NXViewAnimator::delayedHide() {
    pendingHide_.reset();
    if (!view_)
        return;
    // WillHide goes out here, after the delay, so a hide cancelled by a new show is never
    // announced.
    sendAnnounce(Announcement::WillHide);
    slide(rectWhenHidden_);
}

void NXViewAnimator::slide(Rect to) {
    using platform::ui::Animation;
    // Each slide takes a new number, and its completion counts only while that number is current.
    // If slide 1 shows the view and slide 2 hides it before the first has ended, the completion of
    // 1 finds slide_ at 2 and announces nothing.
    std::uint64_t serial = ++slide_;
    std::weak_ptr<NXViewAnimator> weak = weak_from_this();
    Animation::beginAnimations(animationId_);
    Animation::setAnimationDuration(animationDuration_);
    Animation::setAnimationDidStop([weak, serial](const std::string&, bool) {
        if (auto self = weak.lock(); self && self->slide_ == serial)
            self->animationDidStop();
    });
    view_->setFrame(to);
    Animation::commitAnimations();
}

void NXViewAnimator::animationDidStop() {
    if (!view_)
        return;
    if (visible_) {
        sendAnnounce(Announcement::DidShow);
    } else {
        // Hidden only once the slide has ended, so the view stays in sight while moving out, and
        // before DidHide, so the listener finds it hidden.
        view_->setHidden(true);
        sendAnnounce(Announcement::DidHide);
    }
}

void NXViewAnimator::sendAnnounce(Announcement announcement) const {
    // The listener is the view controller itself, if it implements the announcement interface. An
    // animator made for a bare view has no controller, and the cast of null yields null, so
    // nothing is sent.
    auto* listener = dynamic_cast<NXViewAnimatorAnnouncements*>(viewController_.get());
    if (listener == nullptr)
        return;
    switch (announcement) {
        case Announcement::WillShow:
            if (listener->answersViewAnimatorWillShowView())
                listener->viewAnimatorWillShowView();
            break;
        case Announcement::DidShow:
            if (listener->answersViewAnimatorDidShowView())
                listener->viewAnimatorDidShowView();
            break;
        case Announcement::WillHide:
            if (listener->answersViewAnimatorWillHideView())
                listener->viewAnimatorWillHideView();
            break;
        case Announcement::DidHide:
            if (listener->answersViewAnimatorDidHideView())
                listener->viewAnimatorDidHideView();
            break;
    }
}

void NXViewAnimator::setFrameToShow() {
    if (view_)
        view_->setFrame(rectWhenVisible_);
}

void NXViewAnimator::setFrameToHide() {
    if (view_)
        view_->setFrame(rectWhenHidden_);
}

void NXViewAnimator::cancelDelayedHide() {
    if (pendingHide_)
        pendingHide_->invalidate();
    pendingHide_.reset();
}

void NXViewAnimator::dismiss() {
    cancelDelayedHide();
    // Makes the completion of a slide still under way stale, so no announcement follows.
    ++slide_;
    view_.reset();
    viewController_.reset();
    animationId_.clear();
}
