// Refreshers (each a function of the models' state) and the two ticks.
#include "screens/portrait/PortraitController.h"

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Text longer than 47 characters is cut, not overrun; the formats used here stay far below that.
std::string format(char const* f, float v) {
    char text[48];
    std::snprintf(text, sizeof text, f, double(v));
    return text;
}

char const* const kHeadphonesOff = "Vert_Buts_HeadphonesNoArrowOff";
char const* const kHeadphonesOn = "Vert_Buts_HeadphonesNoArrowOn";
// Indexed as 2 * side + on, with side 0 for A and 1 for B, so the order of the four names matters.
char const* const kPadSides[] = {"Vert_Buts_HP_A_Off", "Vert_Buts_HP_A_On", "Vert_Buts_HP_B_Off", "Vert_Buts_HP_B_On"};

}  // namespace

// Both decks are refreshed, whichever is shown, since each has its own motor and play buttons.
void PortraitController::updatePlayButtons() {
    struct Row {
        AppEngineDeck* deck;
        UXGLSwitch* motor;
        UXGLSwitch* play;
    };
    for (Row r : {Row{track(0), motorButtonA_.get(), frictionButtonA_.get()},
                  Row{track(1), motorButtonB_.get(), frictionButtonB_.get()}}) {
        if (!r.deck)
            continue;
        if (r.motor)
            r.motor->setValue(r.deck->motorOn() ? 1 : 0);
        if (r.play) {
            r.play->setValue(r.deck->frictionOn() ? 1 : 0);
            // The play button is disabled without something to play, but still shows the deck's
            // state; the motor button stays enabled.
            r.play->setEnabled(r.deck->canPlay());
        }
    }
}

// The knob shows the pad's pitch while a single pad is in focus, and the deck's pitch otherwise.
void PortraitController::updatePitchKnob() {
    if (!pitchKnob_)
        return;
    if (singlePadFocus()) {
        if (engine_)
            pitchKnob_->setValue(engine_->getSamplePadPitch(focusedPad()));
    } else if (engineTrack_) {
        // Maps the deck's -1 to 1 onto the knob's 0 to 1: no change gives 0.5 and half the range
        // up gives 0.75. The inner clamp catches a pitch beyond the chosen range.
        pitchKnob_->setValue(std::clamp((std::clamp(engineTrack_->pitchInRange(), -1.f, 1.f) + 1) * 0.5f, 0.f, 1.f));
    }
}

std::string PortraitController::pitchLabelText() const {
    // The knob's 0 to 1 becomes -12 to 12 around the middle: 0.75 gives "+6". Within half a unit
    // of the middle a plain "0" is shown, so that no signed zero appears.
    if (singlePadFocus() && pitchKnob_) {
        float const s = (pitchKnob_->value() - 0.5f) * 2 * 12;
        return std::fabs(s) <= 0.5f ? "0" : format("%+1.0f", s);
    }
    // While the knob is held, the label gives the change in percent instead of the tempo. Pitch 1
    // is no change, so 1.08 becomes 0.54 * 200 - 100 = 8 and shows as "+8%".
    if (pitchKnobIsTouching_ && engineTrack_) {
        float const p = std::clamp(std::clamp(engineTrack_->pitch(), 0.f, 2.f) * 0.5f * 200 - 100, -100.f, 100.f);
        return std::fabs(p) <= 0.5f ? "0%" : format("%+1.0f%%", p);
    }
    // A tempo of 0 means there is none to show, either because the deck cannot play or because
    // none is known yet; both end in dashes.
    float const bpm = engineTrack_ && engineTrack_->canPlay() ? engineTrack_->getBPM() : 0;
    return bpm != 0 ? format("%2.1f", bpm) : "---";
}

void PortraitController::doUpdatePitchLabel() {
    if (bpmLabel_)
        bpmLabel_->setText(pitchLabelText());
}

void PortraitController::updatePitchBpmLabel() {
    if (pitchOrBpmLabel_)
        pitchOrBpmLabel_->setImage(platform::ui::Image::named(singlePadFocus() ? "PitchLabel" : "BpmLabel"));
    // A whole bank has no single pitch to set, so the knob is off while the bank is in focus.
    if (pitchKnob_)
        pitchKnob_->setEnabled(!bankFocus());
}

// One knob, three sources in order: the focused pad, all samples together, then the deck. Without
// an engine the sampler cases leave the knob alone rather than falling back to the deck.
void PortraitController::updateVolumeKnob() {
    if (!volumeKnob_)
        return;
    if (singlePadFocus()) {
        if (engine_)
            volumeKnob_->setValue(engine_->getSamplePadVolume(focusedPad()));
    } else if (bankFocus()) {
        if (engine_)
            volumeKnob_->setValue(engine_->getSamplesVolume());
    } else if (engineTrack_) {
        volumeKnob_->setValue(engineTrack_->volume());
    }
}

void PortraitController::updateCrossFaderKnob() {
    if (!crossFaderKnob_ || !engine_)
        return;
    crossFaderKnob_->setValue(engine_->crossfade());
    if (meterMix_)
        meterMix_->setValue(crossFaderKnob_->value());
    // The value is shown in every output mode, but the knob can be moved only in modes 0 and 1.
    crossFaderKnob_->setEnabled(engine_->outputMode() == 0 || engine_->outputMode() == 1);
}

// Describes the shown deck only. Without one, the glow and the button keep their last state.
void PortraitController::ableSyncButtons() {
    if (!engineTrack_)
        return;
    if (syncGlowImage_)
        syncGlowImage_->setHidden(!engineTrack_->syncIsCalculating());
    if (syncButton_) {
        syncButton_->setAlpha(1);
        syncButton_->setEnabled(engineTrack_->syncIsAvailable());
        syncButton_->setValue(engineTrack_->syncIsSynced() ? 1 : 0);
    }
}

void PortraitController::deckHeadphonesImagesUpdate() {
    if (!deckHeadphones_ || !engine_)
        return;
    int const mode = engine_->outputMode();
    // The base case: the button works in mode 0. Mode 2 enables it too, but only while the sampler
    // panel is shown.
    bool enabled = mode == 0;
    std::string image = kHeadphonesOff;
    if (!samplerPanelShown()) {
        if (mode == 0 && engineTrack_ && engineTrack_->headphoneSend() == 1)
            image = kHeadphonesOn;
    } else if (mode == 0) {
        if (engine_->samplerHeadphoneSend() != 0)
            image = kHeadphonesOn;
    } else if (mode == 2) {
        // Here the button stands for a side as well as on or off. With side 1 and the send off, it
        // takes index 2, the B side's off image, and the popup's button takes index 0, the other
        // side in the same state.
        enabled = true;
        // Taken as a side, 0 or 1, as the mixer takes it, so that a stray value picks no
        // image outside the list.
        int const side = engine_->hpPadsDeck() != 0 ? 1 : 0;
        int const on = engine_->samplerHeadphoneSend() != 0 ? 1 : 0;
        image = kPadSides[2 * side + on];
        if (hpPopupButton_)
            hpPopupButton_->setImage(platform::ui::Image::named(kPadSides[2 * (1 - side) + on]),
                                     platform::ui::ControlState::Normal);
    }
    deckHeadphones_->setImage(platform::ui::Image::named(image), platform::ui::ControlState::Normal);
    deckHeadphones_->setEnabled(enabled);
}

// The meter follows what is on screen: the shown deck's level, or with the sampler panel up the
// master level, taken from the input while the record switch is on.
void PortraitController::displayLinkTime() {
    if (!meterVol_)
        return;
    if (!samplerPanelShown()) {
        if (engineTrack_)
            meterVol_->setValue(engineTrack_->outLevelMeter());
    } else if (engine_) {
        meterVol_->setValue(samplerRecordSwitchOn() ? engine_->masterInMeter() : engine_->masterOutMeter());
    }
}

void PortraitController::lowPriorityUiTime() {
    // Label changes are gathered in a flag and drawn here once per tick, however many came in
    // between.
    if (updatePitchKnobLabelPending_) {
        doUpdatePitchLabel();
        updatePitchKnobLabelPending_ = false;
    }
    if (syncButton_ && engineTrack_)
        syncButton_->setDuty(engineTrack_->beatDrift());
    if (!engine_)
        return;
    // Rounded to the tenth that is printed, so that smaller changes do not rewrite the label:
    // 123.46 becomes 123.5. The exact comparison works because both sides went through the same
    // rounding.
    float const x = std::round(engine_->getXSyncBpm() * 10) * 0.1f;
    if (x != mDisplayedXSyncBpm_) {
        mDisplayedXSyncBpm_ = x;
        // A tempo of 0 clears the label instead of printing it.
        if (bpmXSyncLabel_)
            bpmXSyncLabel_->setText(x == 0 ? std::string() : format("%2.1f", x));
    }
}
