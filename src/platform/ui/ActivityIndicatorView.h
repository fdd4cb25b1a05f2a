/*
 * Declares a view that ignores touches, starts out hidden, appears when started and by default
 * hides again when stopped.
 */
#pragma once
// The spinning activity wheel: twelve spokes turning a twelfth every
// 1/12 second while animating.

#include "platform/ui/View.h"

#include <memory>

namespace platform::runloop {
class Timer;
}

namespace platform::ui {

enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle style() const { return style_; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    int step() const { return step_; }

    void drawRect(cairo_t* cr, Rect dirty) override;

private:
    ActivityIndicatorViewStyle style_;
    // Set exactly while the wheel animates; the destructor invalidates it.
    std::shared_ptr<runloop::Timer> timer_;
    bool hidesWhenStopped_ = true;
    // Stays within 0..11 and survives a stop, so the next start goes on from there.
    int step_ = 0;
};

}  // namespace platform::ui
