#pragma once
// Fingers on the window. The mouse is one finger; SDL touches are more.

#include "platform/ui/Types.h"

#include <memory>
#include <vector>

namespace platform::ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    // A second touch on the same view within this time and distance of the
    // last one's end counts one tap more.
    static constexpr double kMultiTapSeconds = 0.35;
    static constexpr float kMultiTapPoints = 100;

    // In v's coordinates; the window's for null.
    Point locationInView(View const* v) const;
    Point previousLocationInView(View const* v) const;
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    Window* window() const { return window_; }
    std::uint64_t id() const { return id_; }

private:
    friend class Window;
    Point location_, previous_;  // window points
    TouchPhase phase_ = TouchPhase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    std::weak_ptr<View> view_;
    Window* window_ = nullptr;
    std::uint64_t id_ = 0;
};

using Touches = std::vector<std::shared_ptr<Touch>>;

struct Event {
    double timestamp = 0;
    Touches allTouches;
    Touches touchesForView(View const& v) const;
};

}  // namespace platform::ui
