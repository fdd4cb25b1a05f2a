#pragma once
// Radio buttons the finger slides across: a touch lights its button, a move
// lights the first member of the family under the finger. The latching form
// (the loop-length buttons) also switches a lit button off, and that touch
// then ends there.

#include "widgets/buttons/UXSwitches.h"

// Touch down and up are the radio button's own.
class DJRadioRolloverSelect : public UXRadioSingle {
public:
    using UXRadioSingle::UXRadioSingle;

    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
};

class DJRadioRolloverLatch : public DJRadioRolloverSelect {
public:
    using DJRadioRolloverSelect::DJRadioRolloverSelect;

    bool latchedOn() const { return latchedOn_; }
    void setLatchedOn(bool on) { latchedOn_ = on; }

    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

private:
    bool latchedOn_ = false;
};
