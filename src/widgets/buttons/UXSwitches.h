#pragma once
// The direct variants of UXButton: a toggle, a button that reports its
// touch-down as a value change (list rows), one of a radio family, a button
// repeating its touch-down while held, and a light that flashes once per
// value set. Main thread only.

#include "widgets/buttons/UXButton.h"

#include <vector>

class UXSwitch : public UXButton {
public:
    using UXButton::UXButton;
    void setValue(float v) override;
    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
};

class UXRowButton : public UXButton {
public:
    using UXButton::UXButton;
    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
};

class UXRadioSingle;
// The members of one family, held weakly: each member holds the family.
using UXRadioFamily = std::vector<std::weak_ptr<UXRadioSingle>>;

class UXRadioSingle : public UXButton {
public:
    using UXButton::UXButton;

    // Every button of the array joins one family.
    static void setFamily(std::vector<std::shared_ptr<UXRadioSingle>> const& buttons);
    std::shared_ptr<UXRadioFamily const> const& radioFamily() const { return radioFamily_; }
    void setRadioFamily(std::shared_ptr<UXRadioFamily const> family) { radioFamily_ = std::move(family); }

    // The tag of the first member whose value is exactly 1; -1 for none.
    int getFamilyTagOn() const;
    // Turns on the members of that tag (the last stays on), or all off. No event.
    void setOnFamilyTag(int tag);
    void applyFamily();

    void setValue(float v) override;
    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

private:
    void turnOthersOff();
    std::shared_ptr<UXRadioFamily const> radioFamily_;
};

class UXButtonHold : public UXButton {
public:
    static constexpr double kHoldPeriod = 0.25;

    using UXButton::UXButton;
    ~UXButtonHold() override;

    void holdAction();
    Timer const& holdTimer() const { return holdTimer_; }
    void setHoldTimer(Timer t) { holdTimer_ = std::move(t); }

    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

private:
    Timer holdTimer_;
};

class UXImageBlink : public UXButton {
public:
    // Made in code: flashes last a second. Layout files make them with 0.
    UXImageBlink();
    explicit UXImageBlink(platform::ui::Rect frame);
    ~UXImageBlink() override;

    // 1 lights the highlighted look, any other non-zero value the selected
    // look, each for blinkTimeSeconds; 0 changes nothing. The value stays.
    void setValue(float v) override;
    void blinkOff();
    void timerOff();
    float blinkTimeSeconds() const { return blinkTimeSeconds_; }
    void setBlinkTimeSeconds(float s) { blinkTimeSeconds_ = s; }

private:
    Timer blinkTimer_;
    float blinkTimeSeconds_ = 1.0f;
};
