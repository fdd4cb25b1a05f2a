/*
 * Runs a pad as a small state machine: pressedStatus_ says whether it is on, loopedMode_ whether a
 * touch holds or toggles it. Touches change the state, refresh the face and perform the owner's
 * actions with the pad as argument. For a looped pad that is on, a timer also asks
 * isPlayingAction_ and turns the pad off when the answer is no.
 */
#include "screens/utils/SamplerSingleButton.h"

#include <any>

using namespace platform::ui;

// The timer is given this object rather than the pad. Its raw pointer is cleared by the pad's
// destructor, so a late tick finds null and does nothing.
struct SamplerSingleButton::Ticker {
    SamplerSingleButton* pad = nullptr;
    void tick() {
        if (pad != nullptr)
            pad->oneshotTick();
    }
};

// The parts are added here and not in the constructor, because no shared_ptr to the pad exists
// until make_shared returns.
std::shared_ptr<SamplerSingleButton> SamplerSingleButton::initWithFrame(Rect frame) {
    auto pad = std::make_shared<SamplerSingleButton>(frame, Key{});
    pad->addSubview(pad->theButton_);
    pad->addSubview(pad->numberLabel_);
    pad->addSubview(pad->descriptionLabel_);
    return pad;
}

SamplerSingleButton::SamplerSingleButton(Rect frame, Key) : View(frame) {
    imageOff_ = Image::named("Com_Pad_Off");
    imageOn_ = Image::named("Com_Pad_On");
    setClipsToBounds(true);
    setBackgroundColor(std::nullopt);

    theButton_ = std::make_shared<Button>(Rect{0, 0, kWidth, kHeight});
    // Both control states get the same image, so the face follows the pad's own state and not the
    // button's highlight.
    theButton_->setImage(imageOff_, ControlState::Normal);
    theButton_->setImage(imageOff_, ControlState::Highlighted);
    // The button belongs to this view, so it never calls a pad that is gone.
    theButton_->addTarget(
        nullptr, [this](Control& c) { buttonHitDown(c); }, ControlEvent::TouchDown);
    // A cancelled touch stops a held pad like a release: it must not play on.
    theButton_->addTarget(
        nullptr, [this](Control& c) { buttonHitUp(c); },
        ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchCancel);

    numberLabel_ = std::make_shared<Label>(Rect{15, 0, 62, 30});
    numberLabel_->setFont(Font::boldSystemFontOfSize(18));
    numberLabel_->setTextColor(Color{1, 1, 1, 1});

    descriptionLabel_ = std::make_shared<Label>(Rect{15, 23, 40, 30});
    descriptionLabel_->setFont(Font::systemFontOfSize(8));
    descriptionLabel_->setTextColor(Color{1, 1, 1, 1});
    descriptionLabel_->setNumberOfLines(1);

    updateButtonFaces();
    ticker_ = std::make_shared<Ticker>();
    ticker_->pad = this;
    oneshotTimeout_ = NXTimer::createOnTargetSelectorWithInterval(ticker_, &Ticker::tick, kPollSeconds);
}

SamplerSingleButton::~SamplerSingleButton() {
    ticker_->pad = nullptr;
    oneshotTimeout_->dismiss();
}

void SamplerSingleButton::updateButtonFaces() {
    numberLabel_->setTextColor(selectedStatus_ ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1});
    // The pulse lights the face without touching pressedStatus_, so it neither starts nor stops
    // the pad.
    auto const& face = pressedStatus_ || pulseStatus_ ? imageOn_ : imageOff_;
    theButton_->setImage(face, ControlState::Normal);
    theButton_->setImage(face, ControlState::Highlighted);
}

void SamplerSingleButton::perform(std::shared_ptr<NXTargetAction> const& action) {
    // std::any matches exact types: the receiver has to cast to
    // std::shared_ptr<SamplerSingleButton>, not to a pointer to the base View.
    if (action)
        action->performCallWithObject(std::any(std::static_pointer_cast<SamplerSingleButton>(shared_from_this())));
}

void SamplerSingleButton::buttonHitDown(Control&) {
    // The poll stops on every touch down and restarts below just for a looped pad that turns on.
    oneshotTimeout_->stop();
    if (!loopedMode_) {
        pressedStatus_ = true;
        updateButtonFaces();
        perform(touchDownAction_);
        return;
    }
    pressedStatus_ = !pressedStatus_;
    updateButtonFaces();
    if (pressedStatus_) {
        // Started before the action is performed, so an action that calls setLooped(false) has the
        // last word on the timer.
        oneshotTimeout_->run();
        perform(touchDownAction_);
    } else {
        perform(touchUpAction_);
    }
}

void SamplerSingleButton::buttonHitUp(Control&) {
    // A looped pad toggled at touch down already. A one-shot pad that is not on has no release to
    // report.
    if (loopedMode_ || !pressedStatus_)
        return;
    pressedStatus_ = false;
    updateButtonFaces();
    perform(touchUpAction_);
}

// Turns the pad off without performing touchUpAction_, as the sample has ended by itself. A
// missing action or an answer that is not a bool counts as not playing.
void SamplerSingleButton::oneshotTick() {
    if (!loopedMode_ || !pressedStatus_)
        return;
    bool playing = false;
    if (isPlayingAction_) {
        std::any const answer =
            isPlayingAction_->performCallWithObject(std::any(std::static_pointer_cast<SamplerSingleButton>(shared_from_this())));
        // The pointer form of any_cast returns null on a wrong type, where the value form would
        // throw.
        if (auto const* b = std::any_cast<bool>(&answer))
            playing = *b;
    }
    if (playing)
        return;
    pressedStatus_ = false;
    updateButtonFaces();
    oneshotTimeout_->stop();
}

void SamplerSingleButton::setLooped(bool looped) {
    pulseStatus_ = false;
    loopedMode_ = looped;
    updateButtonFaces();
    // A pad already on when it becomes looped needs the poll from now on, as no touch down will
    // start it.
    if (loopedMode_ && pressedStatus_)
        oneshotTimeout_->run();
    else
        oneshotTimeout_->stop();
}

void SamplerSingleButton::setPulse(bool on) {
    if (pulseStatus_ == on)
        return;
    pulseStatus_ = on;
    updateButtonFaces();
}

void SamplerSingleButton::setSelected(bool on) {
    if (selectedStatus_ == on)
        return;
    selectedStatus_ = on;
    updateButtonFaces();
}

void SamplerSingleButton::setTextDescription(std::string const& text) { descriptionLabel_->setText(text); }

void SamplerSingleButton::setTextNumber(std::string const& text) { numberLabel_->setText(text); }
