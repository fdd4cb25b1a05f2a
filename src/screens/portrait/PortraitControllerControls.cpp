// The controls' actions on the models, by the focus of the deck controls.
#include "screens/portrait/PortraitController.h"

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Label.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/knobs/UXKnob.h"

#include <algorithm>
#include <cstdio>

namespace {

// The Control base is not asked for a value, so the two widget families that have one are tried in
// turn. A control of neither kind reads as 0, which the switch handlers take as off.
float valueOf(platform::ui::Control& c) {
    if (auto* gl = dynamic_cast<UXGLControl*>(&c))
        return gl->value();
    if (auto* b = dynamic_cast<UXButton*>(&c))
        return b->value();
    return 0;
}

}  // namespace

// Works on deck 0 whichever deck is shown. Any value other than 0 is on.
void PortraitController::onMotorButtonA(Control& c) {
    if (auto* t = track(0))
        t->setMotorOn(valueOf(c) != 0);
}

void PortraitController::onMotorButtonB(Control& c) {
    if (auto* t = track(1))
        t->setMotorOn(valueOf(c) != 0);
}

void PortraitController::onFrictionButtonA(Control& c) {
    if (auto* t = track(0))
        t->setFrictionOn(valueOf(c) != 0);
}

void PortraitController::onFrictionButtonB(Control& c) {
    if (auto* t = track(1))
        t->setFrictionOn(valueOf(c) != 0);
}

// A focused pad gets the fader's value unchanged, a deck gets it spread over -1 to 1. With the
// bank in focus no model changes, but the readout is still asked to refresh.
void PortraitController::onPitchKnobValueChanged(Control& c) {
    float const v = valueOf(c);
    if (singlePadFocus()) {
        if (engine_)
            engine_->setSamplePadPitch(focusedPad(), v);
    } else if (!bankFocus() && engineTrack_) {
        // The inner clamp keeps v within 0 to 1 before it is stretched: 0 gives -1, 0.5 gives 0,
        // 0.75 gives 0.5, and a stray 1.2 counts as 1.
        engineTrack_->setPitchInRange(std::clamp(2 * std::clamp(v, 0.f, 1.f) - 1, -1.f, 1.f));
    }
    updatePitchLabel();
}

void PortraitController::onPitchKnobTouchDown(Control&) {
    pitchKnobIsTouching_ = true;
    updatePitchLabel();
}

void PortraitController::onPitchKnobTouchUp(Control&) {
    pitchKnobIsTouching_ = false;
    updatePitchLabel();
}

void PortraitController::pitchWasReset() {
    if (engineTrack_)
        engineTrack_->pitchRangeReset();
}

// One target per move: the focused pad, else the whole bank, else the shown deck. Unlike pitch,
// volume has a setting for the bank.
void PortraitController::onVolumeKnobValueChanged(Control& c) {
    float const v = valueOf(c);
    if (singlePadFocus()) {
        if (engine_)
            engine_->setSamplePadVolume(focusedPad(), v);
    } else if (bankFocus()) {
        if (engine_)
            engine_->setSamplesVolume(v);
    } else if (engineTrack_) {
        engineTrack_->setVolume(v);
    }
}

// The three EQ knobs ignore the sampler's focus and act on the shown deck.
void PortraitController::onEqLowValueChanged(Control& c) {
    if (engineTrack_)
        engineTrack_->setEqLow(valueOf(c));
}

void PortraitController::onEqMidValueChanged(Control& c) {
    if (engineTrack_)
        engineTrack_->setEqMid(valueOf(c));
}

void PortraitController::onEqHighValueChanged(Control& c) {
    if (engineTrack_)
        engineTrack_->setEqHigh(valueOf(c));
}

// The meter is set straight from the knob, so it follows even when there is no engine.
void PortraitController::onCrossFaderChanged(Control& c) {
    float const v = valueOf(c);
    if (meterMix_)
        meterMix_->setValue(v);
    if (engine_)
        engine_->setCrossfade(v);
}

void PortraitController::onAdjustButtonIncStart(Control&) {
    if (engineTrack_)
        engineTrack_->adjustBpmAmount(1.0f);
}

// Passing 0 ends the change that the press began.
void PortraitController::onAdjustButtonIncStop(Control&) {
    if (engineTrack_)
        engineTrack_->adjustBpmAmount(0);
}

void PortraitController::onAdjustButtonDecStart(Control&) {
    if (engineTrack_)
        engineTrack_->adjustBpmAmount(-1.0f);
}

void PortraitController::onAdjustButtonDecStop(Control&) {
    if (engineTrack_)
        engineTrack_->adjustBpmAmount(0);
}

void PortraitController::onAdjustButtonMul2(Control&) {
    if (engineTrack_)
        engineTrack_->adjustBpmFactor(2.0f);
}

void PortraitController::onAdjustButtonDiv2(Control&) {
    if (engineTrack_)
        engineTrack_->adjustBpmFactor(0.5f);
}

void PortraitController::onAdjustButtonTap(Control&) {
    if (!engineTrack_)
        return;
    // The tap is counted before the tempo is read, so the label includes it. The text is rounded
    // to a whole number: 127.6 shows as "128".
    engineTrack_->adjustTapTempoTap();
    if (adjustButtonTapLabel2_) {
        char text[32];
        std::snprintf(text, sizeof text, "%2.0f", double(engineTrack_->getRunningBPM()));
        adjustButtonTapLabel2_->setText(text);
    }
}

void PortraitController::onAdjustSubviewToggle(Control&) { onAdjustSubviewToggle(); }

void PortraitController::onAdjustSubviewToggle() {
    if (!adjustSubView_)
        return;
    // The panel's own hidden state is the only record of whether it is open. A hidden panel gives
    // open = true: it is shown and its counterpart hidden, so the two swap places.
    bool const open = adjustSubView_->isHidden();
    adjustSubView_->setHidden(!open);
    if (nonAdjustSubView_)
        nonAdjustSubView_->setHidden(open);
}

void PortraitController::onSync(Control&) { onSync(); }

void PortraitController::onSync() {
    if (!engineTrack_)
        return;
    // Index 0 means no loop. A running loop is ended first and its buttons redrawn, so the deck is
    // not held in a loop when it syncs.
    if (engineTrack_->loopIndex() != 0) {
        engineTrack_->setLoopIndex(0);
        updateLoopButtons();
    }
    // Puts the pitch back to 1 first, so that the sync does not start from an earlier fader
    // setting.
    engineTrack_->setPitch(1.0f);
    engineTrack_->syncToOtherDeck();
}

// The target depends on whether the sampler panel shows, not on its focus. The images are redrawn
// after the send has changed, so they show the new state.
void PortraitController::onDeckHeadphones(Control&) {
    if (samplerPanelShown()) {
        if (engine_)
            engine_->incSamplerHeadphoneSend();
    } else if (engineTrack_) {
        engineTrack_->incHeadphoneSend();
    }
    deckHeadphonesImagesUpdate();
}
