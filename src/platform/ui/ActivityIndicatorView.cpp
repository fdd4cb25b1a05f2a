/*
 * Draws a wheel of twelve fading spokes and turns it with a repeating timer on the main run loop.
 * Holding the timer is what counts as animating: starting creates it, each tick advances the step
 * and asks for a redraw, and stopping invalidates and drops it. The view must already be owned by
 * a shared_ptr when it is started, because the timer's callback takes its weak reference from
 * there.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/runloop/RunLoop.h"

#include <cmath>

namespace platform::ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(style == ActivityIndicatorViewStyle::WhiteLarge ? Rect{0, 0, 37, 37} : Rect{0, 0, 20, 20}), style_(style) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_)
        timer_->invalidate();
}

void ActivityIndicatorView::startAnimating() {
    setHidden(false);
    // A second start keeps the running timer, so the wheel does not turn at double speed.
    if (timer_)
        return;
    // The timer holds the view weakly: a spinner thrown away stops by itself.
    std::weak_ptr<View> self = std::static_pointer_cast<View>(shared_from_this());
    timer_ = runloop::RunLoop::main().scheduleTimer(
        1.0 / 12, true,
        [self](runloop::Timer& t) {
            auto v = std::static_pointer_cast<ActivityIndicatorView>(self.lock());
            if (!v)
                return t.invalidate();
            v->step_ = (v->step_ + 1) % 12;
            v->setNeedsDisplay();
        },
        runloop::Mode::Common);
}

void ActivityIndicatorView::stopAnimating() {
    if (timer_)
        timer_->invalidate();
    // An empty pointer makes isAnimating() false, which setHidesWhenStopped() goes by.
    timer_.reset();
    if (hidesWhenStopped_)
        setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    if (!isAnimating())
        setHidden(on);
}

void ActivityIndicatorView::drawRect(cairo_t* cr, Rect) {
    Rect b = bounds();
    double cx = b.midX(), cy = b.midY(), r = std::min(b.width(), b.height()) / 2;
    double g = style_ == ActivityIndicatorViewStyle::Gray ? 0.4 : 1.0;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.2);
    for (int i = 0; i < 12; ++i) {
        // Strength belongs to the spoke number and the step shifts the angle: at step 3, spoke 0
        // at full strength lies at -90 degrees, and spoke 11 is the faintest at 1 - 11/14, about
        // 0.21.
        double a = (i - step_) * M_PI / 6;
        double fade = 1.0 - ((12 + i - 0) % 12) / 14.0;
        cairo_set_source_rgba(cr, g, g, g, fade);
        cairo_move_to(cr, cx + std::cos(a) * r * 0.45, cy + std::sin(a) * r * 0.45);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.9, cy + std::sin(a) * r * 0.9);
        cairo_stroke(cr);
    }
}

}  // namespace platform::ui
