/*
 * Turns drags, wheel steps and offset requests into moves of the bounds' origin, each going
 * through moveTo, which clamps and notifies. Timed motion is either a glide that loses speed or an
 * approach to a target; startMotion sets it up, step advances it on a display link and stopMotion
 * ends it. A drag pushes the tracking mode, and a deceleration that follows keeps it. The
 * modePushed_ flag pairs each push with one pop.
 */
#include "platform/ui/ScrollView.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutValues.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
constexpr float kStopSpeed = 10;     // points per second
constexpr double kPageSettle = 0.3;  // seconds to most of the way to a page
}  // namespace

ScrollView::ScrollView() { setClipsToBounds(true); }
ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }
ScrollView::~ScrollView() {
    if (link_)
        link_->invalidate();
    // A view destroyed in mid-drag or mid-glide must still give back the mode it pushed, or the
    // main run loop would stay in tracking.
    if (modePushed_)
        runloop::RunLoop::main().popMode();
}

template <class F>
void ScrollView::tell(F f) {
    if (auto d = delegate_.lock())
        f(*d);
}

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    // Moving to the current offset clamps it again, so content that shrinks pulls the view back
    // into range.
    moveTo(contentOffset());
}

// Content 1000 high in bounds 480 high allows y from 0 to 520; content smaller than the bounds
// pins the axis at 0.
Point ScrollView::clamp(Point p) const {
    float mx = std::max(0.f, contentSize_.width - bounds().width());
    float my = std::max(0.f, contentSize_.height - bounds().height());
    return {std::clamp(p.x, 0.f, mx), std::clamp(p.y, 0.f, my)};
}

void ScrollView::moveTo(Point p) {
    p = clamp(p);
    // Pushing on against an edge clamps to the same offset, so neither didScroll nor the delegate
    // is called again.
    if (p == contentOffset())
        return;
    Rect b = bounds();
    b.origin = p;
    setBounds(b);
    didScroll();
    tell([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

void ScrollView::setContentOffset(Point p, bool animated) {
    stopMotion(false);
    if (!animated)
        return moveTo(p);
    // Must be set before startMotion, which takes any motion without this flag for a deceleration.
    animating_ = true;
    startMotion(true, clamp(p));
}

bool ScrollView::touchesShouldCancelInContentView(View& view) { return dynamic_cast<Control*>(&view) == nullptr; }

void ScrollView::startMotion(bool toTarget, Point target) {
    target_ = target;
    motionTime_ = runloop::RunLoop::main().now();
    decelerating_ = !animating_;
    // A NaN target marks a free glide; step tests x to choose between the two kinds of motion.
    if (!toTarget)
        target_ = {NAN, NAN};
    // After a drag the mode is already pushed and simply carries over. An animated move does not
    // push it.
    if (!modePushed_ && decelerating_)
        runloop::RunLoop::main().pushMode(runloop::Mode::Tracking), modePushed_ = true;
    if (!link_) {
        // The link's callback holds the view weakly, so a running motion does not keep it alive.
        // The view must already be owned by a shared_ptr here.
        std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
        link_ = runloop::RunLoop::main().addDisplayLink([weak](runloop::DisplayLink&) {
            if (auto v = weak.lock())
                static_cast<ScrollView&>(*v).step();
        });
    }
}

// Ends any motion. Flags and link are cleared before the delegate is told, so a callback can start
// a new motion without having it wiped out afterwards.
void ScrollView::stopMotion(bool notify) {
    if (link_)
        link_->invalidate(), link_.reset();
    bool wasDecelerating = decelerating_, wasAnimating = animating_;
    decelerating_ = animating_ = false;
    if (modePushed_ && !dragging_)
        runloop::RunLoop::main().popMode(), modePushed_ = false;
    if (!notify)
        return;
    if (wasDecelerating)
        tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
    if (wasAnimating)
        tell([this](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*this); });
}

void ScrollView::step() {
    double now = runloop::RunLoop::main().now();
    double dt = std::max(0.0, now - motionTime_);
    motionTime_ = now;
    Point p = contentOffset();
    if (!std::isnan(target_.x)) {
        // The share of the remaining distance to cover, scaled by elapsed time so that frame rate
        // hardly matters: about 0.32 for a step of 1/60 second, and 0.999 over the full 0.3
        // seconds.
        double k = 1 - std::pow(0.001, dt / kPageSettle);
        Point q{float(p.x + (target_.x - p.x) * k), float(p.y + (target_.y - p.y) * k)};
        // The approach shrinks by a ratio and would never quite arrive, so within half a point on
        // both axes it jumps to the target. Callers clamp the target beforehand so that moveTo can
        // land on it exactly.
        if (std::fabs(q.x - target_.x) < 0.5f && std::fabs(q.y - target_.y) < 0.5f)
            q = target_;
        moveTo(q);
        if (contentOffset() == target_)
            stopMotion(true);
        return;
    }
    // The rate is per millisecond: a step of 1/60 second keeps about 0.967 of the speed, so 600
    // points per second becomes about 580.
    double keep = std::pow(kDecelerationRate, dt * 1000);
    vx_ = float(vx_ * keep), vy_ = float(vy_ * keep);
    Point q = clamp({float(p.x + vx_ * dt), float(p.y + vy_ * dt)});
    // A difference means the clamp cut the step short at an edge. That axis loses its speed, so
    // the glide can end instead of pressing on, while the other axis continues.
    if (q.x != p.x + float(vx_ * dt))
        vx_ = 0;
    if (q.y != p.y + float(vy_ * dt))
        vy_ = 0;
    moveTo(q);
    if (std::hypot(vx_, vy_) < kStopSpeed)
        stopMotion(true);
}

void ScrollView::scrollByWheel(float dx, float dy) {
    if (!enabled_)
        return;
    stopMotion(false);
    if (paging_) {
        Size page = bounds().size;
        Point p = contentOffset();
        // The comparisons reduce the wheel step to its sign, so one call turns one page however
        // large dx is: at x 320 with pages 320 wide, dx 3 gives round(1 + 1) * 320 = 640. A zero
        // page size gives 0 and avoids the division.
        Point t{page.width > 0 ? std::round(p.x / page.width + (dx > 0) - (dx < 0)) * page.width : 0,
                page.height > 0 ? std::round(p.y / page.height + (dy > 0) - (dy < 0)) * page.height : 0};
        animating_ = true;
        return startMotion(true, clamp(t));
    }
    Point p = contentOffset();
    moveTo({p.x + dx * kWheelStepPoints, p.y + dy * kWheelStepPoints});
}

void ScrollView::touchesBegan(Touches const& touches, Event const&) {
    if (!enabled_ || touches.empty())
        return;
    auto const& t = *touches.front();
    // A finger put down catches a moving view, and the delegate hears that the motion ended.
    stopMotion(true);
    // Not measured in this view, because its own bounds' origin moves during the drag.
    touchStart_ = lastPoint_ = t.locationInView(nullptr);
    lastTime_ = t.timestamp();
    offsetStart_ = contentOffset();
    vx_ = vy_ = 0;
}

void ScrollView::touchesMoved(Touches const& touches, Event const&) {
    if (!enabled_ || touches.empty())
        return;
    auto const& t = *touches.front();
    Point p = t.locationInView(nullptr);
    if (!dragging_) {
        dragging_ = true;
        if (!modePushed_)
            runloop::RunLoop::main().pushMode(runloop::Mode::Tracking), modePushed_ = true;
        tell([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
    }
    double dt = t.timestamp() - lastTime_;
    // The sign is flipped because the offset runs against the finger. Moving up 10 points in 0.02
    // seconds is 500 points per second; starting from rest, vy_ becomes 250, then 375 after a
    // second such move.
    if (dt > 0) {
        // Smoothed, so one late event does not decide the fling.
        vx_ = float(0.5 * vx_ + 0.5 * -(p.x - lastPoint_.x) / dt);
        vy_ = float(0.5 * vy_ + 0.5 * -(p.y - lastPoint_.y) / dt);
    }
    lastPoint_ = p, lastTime_ = t.timestamp();
    // Counted from the start of the drag, not from the last event, so a finger that overshoots an
    // edge must come back the same distance before the content moves again.
    moveTo({offsetStart_.x - (p.x - touchStart_.x), offsetStart_.y - (p.y - touchStart_.y)});
}

void ScrollView::touchesEnded(Touches const& touches, Event const&) {
    if (!dragging_)
        return;
    dragging_ = false;
    double idle = touches.empty() ? 0 : touches.front()->timestamp() - lastTime_;
    if (idle > 0.1)
        vx_ = vy_ = 0;  // the finger stopped before it lifted
    bool decelerate;
    if (paging_) {
        Size page = bounds().size;
        Point p = contentOffset();
        // Picks the page for one axis. With size 320 and a start at 320, a slow lift at 500 rounds
        // to page 2, or 640. Above 200 points per second the result is the neighbour of the
        // starting page, so a fling never skips pages.
        auto pick = [](float at, float size, float v, float start) {
            if (size <= 0)
                return 0.f;
            float from = std::round(start / size);
            float page = std::round(at / size);
            if (std::fabs(v) > 200)
                page = from + (v > 0 ? 1.f : -1.f);
            return page * size;
        };
        Point t = clamp({pick(p.x, page.width, vx_, offsetStart_.x), pick(p.y, page.height, vy_, offsetStart_.y)});
        decelerate = t != p;
        tell([&](ScrollViewDelegate& d) { d.scrollViewDidEndDraggingWillDecelerate(*this, decelerate); });
        if (decelerate)
            return startMotion(true, t);
    } else {
        // A glide needs at least 50 points per second at the lift, well above the speed of 10 at
        // which it stops.
        decelerate = std::hypot(vx_, vy_) >= kStopSpeed * 5;
        tell([&](ScrollViewDelegate& d) { d.scrollViewDidEndDraggingWillDecelerate(*this, decelerate); });
        if (decelerate)
            return startMotion(false, {});
    }
    // No motion follows the drag, so its mode is popped here; otherwise stopMotion does it later.
    if (modePushed_)
        runloop::RunLoop::main().popMode(), modePushed_ = false;
}

void ScrollView::touchesCancelled(Touches const& touches, Event const& event) { touchesEnded(touches, event); }

bool ScrollView::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    if (name == "contentSize")
        setContentSize(parseSize(value));
    else if (name == "pagingEnabled")
        setPagingEnabled(parseBool(value));
    else if (name == "scrollEnabled")
        setScrollEnabled(parseBool(value));
    else
        return View::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
