#pragma once
// One sampler pad: its number (red while focused), its sample's title and an
// on/off face. One-shot pads play while held; looped pads toggle, and a 0.1 s
// poll turns a looped pad off once its sample no longer plays. The recording
// metronome lights the face as a pulse. The actions are performed with the
// pad as argument (a std::shared_ptr<SamplerSingleButton>).

#include "foundation/timers/NXTargetAction.h"
#include "foundation/timers/NXTimer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class SamplerSingleButton : public platform::ui::View {
    struct Key {};

public:
    using Label = platform::ui::Label;
    using Image = platform::ui::Image;
    static constexpr float kWidth = 72, kHeight = 75;
    static constexpr double kPollSeconds = 0.1;

    // A new pad; the frame places it, its parts keep their own sizes.
    static std::shared_ptr<SamplerSingleButton> initWithFrame(platform::ui::Rect frame);
    SamplerSingleButton(platform::ui::Rect frame, Key);
    ~SamplerSingleButton() override;

    void setLooped(bool looped);
    void setPulse(bool on);
    void setSelected(bool on);
    void setTextDescription(std::string const& text);
    void setTextNumber(std::string const& text);
    void updateButtonFaces();
    void oneshotTick();
    void buttonHitDown(platform::ui::Control& sender);
    void buttonHitUp(platform::ui::Control& sender);

    std::shared_ptr<NXTargetAction> const& touchDownAction() const { return touchDownAction_; }
    void setTouchDownAction(std::shared_ptr<NXTargetAction> a) { touchDownAction_ = std::move(a); }
    std::shared_ptr<NXTargetAction> const& touchUpAction() const { return touchUpAction_; }
    void setTouchUpAction(std::shared_ptr<NXTargetAction> a) { touchUpAction_ = std::move(a); }
    std::shared_ptr<NXTargetAction> const& isPlayingAction() const { return isPlayingAction_; }
    void setIsPlayingAction(std::shared_ptr<NXTargetAction> a) { isPlayingAction_ = std::move(a); }
    std::shared_ptr<Label> const& numberLabel() const { return numberLabel_; }
    std::shared_ptr<Label> const& descriptionLabel() const { return descriptionLabel_; }
    std::shared_ptr<platform::ui::Button> const& theButton() const { return theButton_; }
    int reference() const { return reference_; }
    void setReference(int r) { reference_ = r; }
    bool pressedStatus() const { return pressedStatus_; }
    bool selectedStatus() const { return selectedStatus_; }
    bool pulseStatus() const { return pulseStatus_; }
    bool loopedMode() const { return loopedMode_; }
    std::shared_ptr<Image> const& imageOn() const { return imageOn_; }
    std::shared_ptr<Image> const& imageOff() const { return imageOff_; }
    std::shared_ptr<NXTimer> const& oneshotTimeout() const { return oneshotTimeout_; }

private:
    void perform(std::shared_ptr<NXTargetAction> const& action);

    std::shared_ptr<NXTargetAction> touchDownAction_, touchUpAction_;
    std::shared_ptr<Label> numberLabel_, descriptionLabel_;
    std::shared_ptr<platform::ui::Button> theButton_;
    int reference_ = 0;
    bool pressedStatus_ = false;
    bool selectedStatus_ = false;
    std::shared_ptr<Image> imageOn_, imageOff_;
    bool pulseStatus_ = false;
    bool loopedMode_ = false;
    std::shared_ptr<NXTimer> oneshotTimeout_;
    std::shared_ptr<NXTargetAction> isPlayingAction_;
    // What the timer calls: the pad, without the timer keeping it alive.
    struct Ticker;
    std::shared_ptr<Ticker> ticker_;
};
