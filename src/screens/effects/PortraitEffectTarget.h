#pragma once
// The XY pad's puck. It follows the finger anywhere over its superview (the
// pad area), clamped to the area's edges, and reports the position as two
// parameters 0..1: X grows to the right, Y upwards. Sends TouchDown, then
// ValueChanged at every move and at the release, then TouchUpInside; a
// cancelled touch sends TouchUpInside without moving.

#include "platform/ui/Button.h"

class PortraitEffectTarget : public platform::ui::Button {
public:
    using Button::Button;

    bool isTouching() const { return isTouching_; }
    void setIsTouching(bool on) { isTouching_ = on; }
    float paramX() const { return paramX_; }
    void setParamX(float x) { paramX_ = x; }
    float paramY() const { return paramY_; }
    void setParamY(float y) { paramY_ = y; }

    // Stores both and centres the puck there; no event.
    void updateXAndY(float x, float y);
    // The location, in the superview, of any one touch of the set.
    platform::ui::Point anyTouchPoint(platform::ui::Touches const& touches) const;

    // The puck and the whole pad area take the puck's touches.
    bool pointInside(platform::ui::Point p) const override;
    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

private:
    void moveStep(platform::ui::Touches const& touches);
    bool isTouching_ = false;
    float paramX_ = 0, paramY_ = 0;
};
