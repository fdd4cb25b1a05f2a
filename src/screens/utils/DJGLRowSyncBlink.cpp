/*
 * Chooses the lit or unlit face for each rendered frame from the duty, the clock and the touch.
 * The touch handlers just record the finger and pass the event on; sceneRender holds the blink,
 * with phase_ as the face shown and nextTime_ as the moment of the next flip.
 */
#include "screens/utils/DJGLRowSyncBlink.h"

#include "platform/runloop/RunLoop.h"

void DJGLRowSyncBlink::touchesBegan(Touches const& touches, Event const& event) {
    isTouching_ = true;
    UXGLRowButton::touchesBegan(touches, event);
}

void DJGLRowSyncBlink::touchesEnded(Touches const& touches, Event const& event) {
    isTouching_ = false;
    UXGLRowButton::touchesEnded(touches, event);
}

void DJGLRowSyncBlink::touchesCancelled(Touches const& touches, Event const& event) {
    isTouching_ = false;
    UXGLRowButton::touchesCancelled(touches, event);
}

void DJGLRowSyncBlink::sceneRender() {
    auto const draw = [this](std::shared_ptr<UXGLTexture> const& face) {
        if (face)
            face->drawRect(bounds());
    };
    if (!isEnabled() || alpha() != 1) {
        // Zero means no flip is scheduled, so the blink restarts from the current time once the
        // button is enabled and opaque again.
        nextTime_ = 0;
        UXGLTint grey(0.6f, 0.6f, 0.6f, 1);
        draw(normalTexture());
        return;
    }
    if (duty_ >= 0) {
        double const now = platform::runloop::RunLoop::main().now();
        // A new duty waits here until the running half period is over. With nextTime_ just set to
        // now, the inner test fails, and the first flip falls in a later frame.
        if (now > nextTime_) {
            if (nextTime_ == 0)
                nextTime_ = now;
            if (duty_ < 0.05f) {
                phase_ = 1;
                draw(hilightedTexture());
                return;
            }
            if (duty_ > 0.5f) {
                phase_ = 0;
                draw(isTouching_ ? hilightedTexture() : normalTexture());
                return;
            }
            if (now > nextTime_) {
                // Seconds per face: a duty of 0.05 gives 0.22, one of 0.5 gives 0.4.
                double const halfPeriod = 0.2 + 0.4 * double(duty_);
                nextTime_ += halfPeriod;
                phase_ = phase_ == 1 ? 0 : 1;
                // After a stall the blink starts afresh from this frame: due
                // at once, it would flip again in the very next frame.
                if (now > nextTime_)
                    nextTime_ = now + halfPeriod;
            }
        }
        if (phase_ == 1) {
            draw(hilightedTexture());
            return;
        }
    }
    draw(isTouching_ ? hilightedTexture() : normalTexture());
}
