#pragma once
// The sync button: its blinking tells how far the two decks' beats drift
// apart (duty below 0.05 lit, up to 0.5 blinking slower as it grows, above
// unlit, negative: no blinking). Timed on the main run loop's clock.

#include "widgets/gl/UXGLImage.h"

class DJGLRowSyncBlink : public UXGLRowButton {
public:
    using UXGLRowButton::UXGLRowButton;

    float duty() const { return duty_; }
    void setDuty(float d) { duty_ = d; }
    double nextTime() const { return nextTime_; }
    int phase() const { return phase_; }
    bool isTouching() const { return isTouching_; }

    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;
    void sceneRender() override;

private:
    float duty_ = -1;
    double nextTime_ = 0;
    int phase_ = 0;
    bool isTouching_ = false;
};
