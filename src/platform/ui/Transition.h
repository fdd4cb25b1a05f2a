#pragma once
// Transitions of a view's whole look: what it shows now is captured, and
// over the duration the new look fades in over it, or pushes it out of the
// view's bounds from one side. Changes made after begin() are the new look.

#include <functional>
#include <memory>

namespace platform::ui {

class Image;
class View;

enum class TransitionType { Fade, PushFromLeft, PushFromRight, PushFromTop, PushFromBottom };

struct TransitionState {
    std::shared_ptr<Image> before;
    TransitionType type = TransitionType::Fade;
    double start = 0, duration = 0;
    // 0 at the start, 1 at the end, on the main run loop's clock.
    double progress() const;
};

class Transition {
public:
    // done runs once at the end (or when another transition of the view takes over).
    static void begin(View& view, TransitionType type, double seconds, std::function<void()> done = {});
    // The look of the view now, GL surfaces included when it is in a window.
    static std::shared_ptr<Image> capture(View& view);
};

}  // namespace platform::ui
