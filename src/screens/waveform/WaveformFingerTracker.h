#pragma once
// A transparent control over the whole zoomed strip: a touch's x over its
// width, 0..1, sent as a value change on touch down and on every move.

#include "platform/ui/Control.h"

class WaveformFingerTracker : public platform::ui::Control {
public:
    using Control::Control;

    float value() const { return value_; }

    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const&, platform::ui::Event const&) override {}
    void touchesCancelled(platform::ui::Touches const&, platform::ui::Event const&) override {}

    void sendTouchingPosition(platform::ui::Touches const& touches);

private:
    float value_ = 0;
};
