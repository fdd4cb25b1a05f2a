/*
 * Connects the pitch slider and the tempo buttons to the deck. viewDidLoad attaches the handlers,
 * and each handler looks up the deck at the time of the touch and does nothing if there is none.
 * The slider works in 0 to 1 and the deck in -1 to 1; onCursorChanged and updatePitchKnob convert
 * in opposite directions and must stay inverses. A bend is a pair of calls, a start that sets a
 * non-zero amount and a stop that sets it to 0.
 */
#include "screens/landscape/LandscapeMenuPitch.h"

#include "foundation/timers/NXTargetAction.h"
#include "model/deck/AppEngineDeck.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/landscape/LandscapeTrack.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/knobs/UXLevel.h"
#include "widgets/knobs/UXLevelCursor.h"

#include <algorithm>
#include <cstdio>

namespace Event = platform::ui::ControlEvent;

void LandscapeBendButton::touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) {
    UXButton::touchesCancelled(touches, event);      // the long press stops
    platform::ui::Button::touchesCancelled(touches, event);  // TouchCancel to the targets
}

LandscapeMenuPitch::~LandscapeMenuPitch() { releaseOutlets(); }

void LandscapeMenuPitch::viewDidLoad() {
    ETViewController::viewDidLoad();
    if (adjustSubView_) {
        // The tempo tools start hidden and take the frame of the view they replace, so that
        // toggling swaps the two in place.
        adjustSubView_->setHidden(true);
        if (nonAdjustSubView_)
            adjustSubView_->setFrame(nonAdjustSubView_->frame());
        view()->addSubview(adjustSubView_);
    }
    auto self = std::static_pointer_cast<LandscapeMenuPitch>(shared_from_this());
    std::weak_ptr<platform::ui::Object> weak = self;
    // Skips a button the layout didn't supply. The inner handler copies the action pointer,
    // because it outlives this helper and its parameters.
    auto on = [&](ButtonPtr const& b, void (LandscapeMenuPitch::*action)(), unsigned events) {
        if (b)
            b->addTarget(weak, [this, action](platform::ui::Control&) { (this->*action)(); }, events);
    };
    if (pitchKnob_) {
        // 0.5 is the middle of the slider, which onCursorChanged maps to pitch 0.
        pitchKnob_->setDoubleTapSetsValue(0.5f);
        pitchKnob_->addTarget(weak, [this](platform::ui::Control&) { onCursorChanged(); }, Event::ValueChanged);
        pitchKnob_->setActionWhenDoubleClickedToReset(NXTargetActionCategory::targetAction(self, &LandscapeMenuPitch::pitchWasReset));
        pitchKnob_->setDoubleTapDontTriggerLatest(true);
        pitchKnob_->setEnablePrecisionByDistance(true);
    }
    on(adjustButtonInc_, &LandscapeMenuPitch::onAdjustButtonIncStart, Event::TouchDown);
    on(adjustButtonDec_, &LandscapeMenuPitch::onAdjustButtonDecStart, Event::TouchDown);
    on(adjustButtonMul2_, &LandscapeMenuPitch::onAdjustButtonMul2, Event::TouchDown);
    on(adjustButtonDiv2_, &LandscapeMenuPitch::onAdjustButtonDiv2, Event::TouchDown);
    on(adjustButtonTap_, &LandscapeMenuPitch::onAdjustButtonTap, Event::TouchDown);
    on(adjustButtonCloser_, &LandscapeMenuPitch::onAdjustSubviewToggle, Event::TouchDown);
    on(adjustButtonOpener_, &LandscapeMenuPitch::onAdjustSubviewToggle, Event::TouchDown);
    // Every way a finger leaves ends the bend: with up inside only, lifting
    // outside or a cancelled touch left the pitch running away.
    unsigned const ends = Event::TouchUpInside | Event::TouchUpOutside | Event::TouchCancel;
    on(adjustButtonInc_, &LandscapeMenuPitch::onAdjustButtonIncStop, ends);
    on(adjustButtonDec_, &LandscapeMenuPitch::onAdjustButtonDecStop, ends);
}

void LandscapeMenuPitch::onCursorChanged() {
    if (!pitchKnob_)
        return;
    // Maps the slider to the pitch range: 0 gives -1, 0.25 gives -0.5, 0.5 gives 0 and 1 gives 1.
    // The deck is set before the track's label is refreshed, so that the label can show the new
    // pitch.
    float const v = std::clamp(pitchKnob_->value(), 0.0f, 1.0f);
    if (auto deck = engineTrack())
        deck->setPitchInRange(std::clamp(2 * v - 1, -1.0f, 1.0f));
    if (auto track = lanscapeTrack())
        track->updatePitchLabel();
}

void LandscapeMenuPitch::updatePitchKnob() {
    auto deck = engineTrack();
    if (!pitchKnob_ || !deck)
        return;
    // The way back from pitch to slider: -0.5 gives 0.25. The clamp keeps the knob within 0 to 1
    // even if the deck reports a pitch outside its range.
    float const p = std::clamp(deck->pitchInRange(), -1.0f, 1.0f);
    pitchKnob_->setValue(std::clamp((p + 1) * 0.5f, 0.0f, 1.0f));
}

void LandscapeMenuPitch::pitchWasReset() {
    if (auto deck = engineTrack())
        deck->pitchRangeReset();
}

// Sets the bend going and returns; it lasts until the matching stop sets the amount to 0.
void LandscapeMenuPitch::onAdjustButtonIncStart() {
    if (auto deck = engineTrack())
        deck->adjustBpmAmount(1.0f);
}

void LandscapeMenuPitch::onAdjustButtonIncStop() {
    if (auto deck = engineTrack())
        deck->adjustBpmAmount(0.0f);
}

void LandscapeMenuPitch::onAdjustButtonDecStart() {
    if (auto deck = engineTrack())
        deck->adjustBpmAmount(-1.0f);
}

// Stopping is the same for both directions, since an amount of 0 has no sign.
void LandscapeMenuPitch::onAdjustButtonDecStop() { onAdjustButtonIncStop(); }

// The counterpart of onAdjustButtonDiv2: factors 2 and 0.5 multiply to 1.
void LandscapeMenuPitch::onAdjustButtonMul2() {
    if (auto deck = engineTrack())
        deck->adjustBpmFactor(2.0f);
}

void LandscapeMenuPitch::onAdjustButtonDiv2() {
    if (auto deck = engineTrack())
        deck->adjustBpmFactor(0.5f);
}

void LandscapeMenuPitch::onAdjustButtonTap() {
    auto deck = engineTrack();
    if (!deck)
        return;
    // The tap is passed on first, so the tempo read below comes after it. The text is rounded to a
    // whole number: 127.6 shows as 128.
    deck->adjustTapTempoTap();
    if (adjustButtonTapLabel2_) {
        char text[32];
        std::snprintf(text, sizeof text, "%2.0f", double(deck->getRunningBPM()));
        adjustButtonTapLabel2_->setText(text);
    }
}

void LandscapeMenuPitch::onAdjustSubviewToggle() {
    if (!adjustSubView_)
        return;
    // Opener and closer share this toggle. The first touch shows the tools and hides the normal
    // view, and the label follows the normal view; the next touch reverses all three. Without a
    // normal view the label is left alone.
    adjustSubView_->setHidden(!adjustSubView_->isHidden());
    if (nonAdjustSubView_) {
        nonAdjustSubView_->setHidden(!adjustSubView_->isHidden());
        if (bpmLabel_)
            bpmLabel_->setHidden(nonAdjustSubView_->isHidden());
    }
}

void LandscapeMenuPitch::releaseOutlets() {
    pitchKnob_.reset(), level_.reset(), adjustSubView_.reset(), nonAdjustSubView_.reset();
    // The list holds the addresses of the members, so the resets empty the members themselves and
    // not copies.
    for (auto* b : {&adjustButtonOpener_, &adjustButtonCloser_, &adjustButtonInc_, &adjustButtonDec_,
                    &adjustButtonMul2_, &adjustButtonDiv2_, &adjustButtonTap_})
        b->reset();
    adjustButtonTapLabel1_.reset(), adjustButtonTapLabel2_.reset(), bpmLabel_.reset();
}
