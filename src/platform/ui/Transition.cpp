/*
 * Captures a view's look and runs the timed state of a transition on it. The state, the done call
 * and the timer live in the view, whose endTransition() clears them whether the timer fires or a
 * new transition takes over.
 */
#include "platform/ui/Transition.h"

#include "platform/gl/Context.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

double TransitionState::progress() const {
    // Avoids dividing by zero: a transition without length counts as finished.
    if (duration <= 0)
        return 1;
    return std::clamp((runloop::RunLoop::main().now() - start) / duration, 0.0, 1.0);
}

std::shared_ptr<Image> Transition::capture(View& view) {
    float scale = Screen::main().scale();
    Size size = view.bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    if (view.window() == nullptr || !gl::Context::available()) {
        auto image = Image::blank(size, scale);
        if (!image)
            return nullptr;
        cairo_t* cr = cairo_create(image->surface());
        // The scale comes first, so the shift that puts the bounds' origin at the image's corner
        // is in points.
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -view.bounds().x(), -view.bounds().y());
        view.renderInContext(cr);
        cairo_destroy(cr);
        cairo_surface_flush(image->surface());
        return image;
    }
    Compositor c;
    c.compose(view, size, scale, {0, 0, 0, 0});
    return Image::withRgba(c.readRgba(), c.widthPixels(), c.heightPixels(), scale);
}

void Transition::begin(View& view, TransitionType type, double seconds, std::function<void()> done) {
    // The order matters: endTransition() runs the previous done call, which may change the view,
    // and it would clear the new state if it came after it.
    auto before = capture(view);
    view.endTransition();
    auto state = std::make_shared<TransitionState>();
    state->before = std::move(before);
    state->type = type;
    state->start = runloop::RunLoop::main().now();
    state->duration = std::max(0.0, seconds);
    // The timer holds the view weakly, so a pending transition does not keep it alive.
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(view.shared_from_this());
    view.transition_ = state;
    view.transitionDone_ = std::move(done);
    view.transitionTimer_ = runloop::RunLoop::main().scheduleTimer(
        state->duration, false,
        [weak] {
            if (auto v = weak.lock())
                v->endTransition();
        },
        runloop::Mode::Common);
}

}  // namespace platform::ui
