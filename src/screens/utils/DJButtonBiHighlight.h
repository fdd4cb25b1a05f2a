#pragma once
// A button whose highlight follows the finger, or stays on while the screen
// marks it (isBiHighlight). Touches never change its value.

#include "widgets/buttons/UXButton.h"

class DJButtonBiHighlight : public UXButton {
public:
    using UXButton::UXButton;

    bool isTouching() const { return isTouching_; }
    void setIsTouching(bool on);
    bool isBiHighlight() const { return isBiHighlight_; }
    void setIsBiHighlight(bool on);

    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const&, platform::ui::Event const&) override {}
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

private:
    void applyHighlight() { setHighlighted(isBiHighlight_ || isTouching_); }
    bool isTouching_ = false;
    bool isBiHighlight_ = false;
};
