/*
 * Collects property changes into groups and ends each committed group once. beginAnimations()
 * pushes a group on a stack, the setters work on the top one, and commitAnimations() pops it and
 * starts a timer for its duration. The group ends when that timer fires or, unfinished, once
 * retire() has counted its live changes down to zero. Both ways meet in stop(), which removes the
 * group's entries from its views before it calls the stop function.
 */
#include "platform/ui/Animation.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Types.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

std::vector<std::shared_ptr<AnimationGroup>>& stack() {
    static std::vector<std::shared_ptr<AnimationGroup>> s;
    return s;
}

// One coordinate of a cubic Bezier from (0, 0) to (1, 1).
double bezier(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double cubic(double x1, double y1, double x2, double y2, double x) {
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        (bezier(x1, x2, t) < x ? lo : hi) = t;
    }
    return bezier(y1, y2, t);
}

}  // namespace

double Animation::curveValue(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Gives the ends exactly, where bisection would only come close.
    if (t == 0 || t == 1)
        return t;
    switch (curve) {
        case AnimationCurve::Linear: return t;
        case AnimationCurve::EaseIn: return cubic(0.42, 0, 1, 1, t);
        case AnimationCurve::EaseOut: return cubic(0, 0, 0.58, 1, t);
        case AnimationCurve::EaseInOut: break;
    }
    return cubic(0.42, 0, 0.58, 1, t);
}

void Animation::beginAnimations(std::string name) {
    auto g = std::make_shared<AnimationGroup>();
    g->id_ = nextSerial();
    g->name_ = std::move(name);
    g->start_ = runloop::RunLoop::main().now();
    stack().push_back(std::move(g));
}

std::shared_ptr<AnimationGroup> Animation::current() { return stack().empty() ? nullptr : stack().back(); }
bool Animation::isInBlock() { return !stack().empty(); }

// Does nothing outside a block, like the other setters; a negative duration counts as 0.
void Animation::setAnimationDuration(double seconds) {
    if (auto g = current())
        g->duration_ = std::max(0.0, seconds);
}
void Animation::setAnimationCurve(AnimationCurve curve) {
    if (auto g = current())
        g->curve_ = curve;
}
void Animation::setAnimationDidStop(AnimationGroup::DidStop fn) {
    if (auto g = current())
        g->didStop_ = std::move(fn);
}

std::shared_ptr<AnimationGroup> Animation::commitAnimations() {
    if (stack().empty())
        return nullptr;
    auto g = stack().back();
    stack().pop_back();
    g->committed_ = true;
    // Changes recorded before the duration was set take the final duration.
    for (auto const& wv : g->views_)
        if (auto v = wv.lock())
            for (auto& a : v->animations_)
                if (a.group == g)
                    a.duration = g->duration_, a.curve = int(g->curve_);
    // A group whose everChanged_ is false goes on to the timer although live_ is 0, so an empty
    // block still lasts its duration.
    if (g->everChanged_ && g->live_ == 0) {
        // Every change was taken over inside its own block.
        runloop::RunLoop::main().post([g] { g->stop(false); });
        return g;
    }
    // The timer holds the group until it ends; stop() lets go of the timer.
    g->timer_ = runloop::RunLoop::main().scheduleTimer(
        g->duration_, false, [g] { g->stop(true); }, runloop::Mode::Common);
    return g;
}

std::shared_ptr<AnimationGroup> Animation::animate(double seconds, std::function<void()> const& changes,
                                                   std::function<void(bool)> completion) {
    beginAnimations();
    setAnimationDuration(seconds);
    if (completion)
        setAnimationDidStop([completion](std::string const&, bool finished) { completion(finished); });
    if (changes)
        changes();
    return commitAnimations();
}

void AnimationGroup::retire() {
    // In an open block zero ends nothing, since more changes may still join; commitAnimations()
    // checks the count itself.
    if (--live_ == 0 && committed_ && !stopped_) {
        auto self = shared_from_this();
        runloop::RunLoop::main().post([self] { self->stop(false); });
    }
}

void AnimationGroup::stop(bool finished) {
    // The timer and a posted retirement can both arrive here; the first one decides the finished
    // flag.
    if (stopped_)
        return;
    stopped_ = true;
    if (timer_)
        timer_->invalidate(), timer_.reset();
    for (auto const& wv : views_)
        if (auto v = wv.lock())
            std::erase_if(v->animations_, [this](View::PropertyAnimation const& a) { return a.group.get() == this; });
    views_.clear();
    // Moved out and called last, so the function meets a group already cleared, and its captures
    // are released when this returns.
    auto fn = std::move(didStop_);
    didStop_ = nullptr;
    if (fn)
        fn(name_, finished);
}

}  // namespace platform::ui

namespace MoreAnimations {
void animatePerformSelectorWithDuration(std::function<void()> const& changes, float duration) {
    platform::ui::Animation::beginAnimations();
    platform::ui::Animation::setAnimationDuration(duration);
    if (changes)
        changes();
    platform::ui::Animation::commitAnimations();
}
}  // namespace MoreAnimations
