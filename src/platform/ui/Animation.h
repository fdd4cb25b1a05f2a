#pragma once
// Animation blocks on the main run loop's clock. Frame, bounds, center, alpha
// and transform changes made between beginAnimations and commitAnimations
// move from what is on screen to the new value over the duration; the model
// value is the new one at once. A change to a property that is already
// animating takes over from the value on screen; an animation whose every
// change was taken over ends then, not finished.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::runloop {
class Timer;
}

namespace platform::ui {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

class AnimationGroup : public std::enable_shared_from_this<AnimationGroup> {
public:
    using DidStop = std::function<void(std::string const& name, bool finished)>;
    std::uint64_t id() const { return id_; }
    std::string const& name() const { return name_; }
    bool isRunning() const { return committed_ && !stopped_; }

private:
    friend class Animation;
    friend class View;
    void retire();  // one of its changes ended or was taken over
    void stop(bool finished);
    std::uint64_t id_ = 0;
    std::string name_;
    double start_ = 0, duration_ = 0.2;
    AnimationCurve curve_ = AnimationCurve::EaseInOut;
    DidStop didStop_;
    int live_ = 0;
    bool committed_ = false, stopped_ = false, everChanged_ = false;
    std::vector<std::weak_ptr<View>> views_;
    std::shared_ptr<runloop::Timer> timer_;
};

class Animation {
public:
    static void beginAnimations(std::string name = {});
    static void setAnimationDuration(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    // Called once when the animation ends, finished or taken over.
    static void setAnimationDidStop(AnimationGroup::DidStop fn);
    // Starts the block's animations; returns the group (running until its end).
    static std::shared_ptr<AnimationGroup> commitAnimations();
    static bool isInBlock();
    // begin, changes, commit.
    static std::shared_ptr<AnimationGroup> animate(double seconds, std::function<void()> const& changes,
                                                   std::function<void(bool finished)> completion = {});
    // Progress 0..1 through the curve for time fraction t (0..1).
    static double curveValue(AnimationCurve curve, double t);

private:
    friend class View;
    static std::shared_ptr<AnimationGroup> current();
};

}  // namespace platform::ui

// The view animation block as a helper of any object.
namespace MoreAnimations {
// Runs changes inside an animation block of that duration.
void animatePerformSelectorWithDuration(std::function<void()> const& changes, float duration);
}  // namespace MoreAnimations
