// The track's controls to the model, the model to the controls, the tempo
// labels and the two ticks.
#include "screens/landscape/LandscapeTrack.h"

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/deck/DeckView.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/gl/UXGLTexture.h"
#include "widgets/knobs/UXKnob.h"

#include <cmath>
#include <cstdio>

namespace {
// In this mode the pad pitch knob and its label take the place of the sync button and the XSync
// tempo.
constexpr int kPadsMode = 2;
}

LandscapeTrack::SamplerFocus LandscapeTrack::samplerFocus() const {
    if (!samplerPanelController_)
        return {};
    // Only while the panel has the focus: else the knobs are the deck's.
    auto const& panel = *samplerPanelController_;
    if (!panel.focusOnSampler())
        return {};
    // In the struct's order: pad, banks, padIndex. With pad 3 in focus this gives {true, false,
    // 3}; with the banks in focus the first two swap.
    return {!panel.focusOnSamplerBanks(), panel.focusOnSamplerBanks(), panel.focusOnSampleIndex()};
}

bool LandscapeTrack::samplerPanelShown() const {
    // isViewLoaded() comes first, so view() is not called on a panel that has yet to load; such a
    // panel counts as not shown.
    return samplerPanelController_ && samplerPanelController_->isViewLoaded() &&
           !samplerPanelController_->view()->isHidden();
}

// --- controls to model ---------------------------------------------------------------

void LandscapeTrack::onMotor(platform::ui::Control&) {
    if (engineTrack_ && motorButton_)
        engineTrack_->setMotorOn(motorButton_->value() != 0);
}

void LandscapeTrack::onFriction(platform::ui::Control&) {
    if (engineTrack_ && frictionButton_)
        engineTrack_->setFrictionOn(frictionButton_->value() != 0);
}

// Resolves the focus at the moment of the turn. If the engine is missing while the sampler has the
// focus, the value is dropped and not sent to the deck instead.
void LandscapeTrack::onVolumeKnobValueChanged() {
    if (!volumeKnob_)
        return;
    float const v = volumeKnob_->value();
    SamplerFocus const focus = samplerFocus();
    if (focus.pad && !focus.banks) {
        if (engine_)
            engine_->setSamplePadVolume(focus.padIndex, v);
    } else if (focus.banks) {
        if (engine_)
            engine_->setSamplesVolume(v);
    } else if (engineTrack_) {
        engineTrack_->setVolume(v);
    }
}

void LandscapeTrack::onSamplePitchValueChanged() {
    SamplerFocus const focus = samplerFocus();
    // With the banks in focus there is no single pad to tune, so the turn is ignored.
    if (focus.banks || !pitchKnob_ || !engine_)
        return;
    engine_->setSamplePadPitch(focus.padIndex, pitchKnob_->value());
}

void LandscapeTrack::onEqLowValueChanged() {
    if (engineTrack_ && eqMenuController_ && eqMenuController_->eqLow())
        engineTrack_->setEqLow(eqMenuController_->eqLow()->value());
}

void LandscapeTrack::onEqMidValueChanged() {
    if (engineTrack_ && eqMenuController_ && eqMenuController_->eqMid())
        engineTrack_->setEqMid(eqMenuController_->eqMid()->value());
}

void LandscapeTrack::onEqHighValueChanged() {
    if (engineTrack_ && eqMenuController_ && eqMenuController_->eqHigh())
        engineTrack_->setEqHigh(eqMenuController_->eqHigh()->value());
}

void LandscapeTrack::onSync(platform::ui::Control&) {
    if (!engineTrack_)
        return;
    // An active loop is switched off first, and the loop menu is told at once because it would
    // otherwise still show the old loop.
    if (engineTrack_->loopIndex() != 0) {
        engineTrack_->setLoopIndex(0);
        if (loopMenuController_)
            loopMenuController_->updateCurrentLoop();
    }
    // Pitch returns to 1.0 before the sync call, so the sync starts from there and not from the
    // user's last setting.
    engineTrack_->setPitch(1.0f);
    engineTrack_->syncToOtherDeck();
}

void LandscapeTrack::onShowMusicLibrary(platform::ui::Control&) {
    if (engineTrack_)
        engineTrack_->showMediaPicker();
}

// --- model to controls ---------------------------------------------------------------

void LandscapeTrack::updatePlayButtons() {
    if (!engineTrack_)
        return;
    if (motorButton_)
        motorButton_->setValue(engineTrack_->motorOn() ? 1.0f : 0.0f);
    if (frictionButton_) {
        frictionButton_->setValue(engineTrack_->frictionOn() ? 1.0f : 0.0f);
        // Friction is disabled until the deck can play; the motor switch stays enabled.
        frictionButton_->setEnabled(engineTrack_->canPlay());
    }
}

// Follows the same three branches as onVolumeKnobValueChanged; change both together.
void LandscapeTrack::updateVolumeKnob() {
    if (!volumeKnob_)
        return;
    SamplerFocus const focus = samplerFocus();
    if (focus.pad && !focus.banks) {
        if (engine_)
            volumeKnob_->setValue(engine_->getSamplePadVolume(focus.padIndex));
    } else if (focus.banks) {
        if (engine_)
            volumeKnob_->setValue(engine_->getSamplesVolume());
    } else if (engineTrack_) {
        volumeKnob_->setValue(engineTrack_->volume());
    }
}

void LandscapeTrack::updatePitchKnob() {
    SamplerFocus const focus = samplerFocus();
    // Outside a single pad's focus there is no pad pitch to show, so the knob is left as it is.
    if (focus.pad && !focus.banks && pitchKnob_ && engine_)
        pitchKnob_->setValue(engine_->getSamplePadPitch(focus.padIndex));
}

void LandscapeTrack::updateEqKnobs() {
    if (!engineTrack_ || !eqMenuController_)
        return;
    if (auto const& k = eqMenuController_->eqLow())
        k->setValue(engineTrack_->eqLow());
    if (auto const& k = eqMenuController_->eqMid())
        k->setValue(engineTrack_->eqMid());
    if (auto const& k = eqMenuController_->eqHigh())
        k->setValue(engineTrack_->eqHigh());
}

void LandscapeTrack::updateMediaInfo() {
    if (!engineTrack_ || !infoMenuController_)
        return;
    if (auto const& art = infoMenuController_->infoAlbumArt())
        art->setImage(engineTrack_->mediaImage().as<platform::ui::Image>());
    if (auto const& text = infoMenuController_->infoAlbumText())
        text->setText(engineTrack_->mediaText().empty() ? "No song loaded" : engineTrack_->mediaText());
}

void LandscapeTrack::ableSyncButtons() {
    bool const pads = currentMode_ == kPadsMode;
    // Shown when all three hold: a deck is bound, its sync is being calculated, and the mode is
    // not the pads. Without a deck it is hidden.
    if (syncGlowImage_)
        syncGlowImage_->setHidden(!(engineTrack_ && engineTrack_->syncIsCalculating() && !pads));
    if (pitchKnob_) {
        // The knob can be visible yet disabled: in the pads mode with the banks in focus no single
        // pad would receive its value.
        pitchKnob_->setEnabled(!samplerFocus().banks);
        pitchKnob_->setHidden(!pads);
    }
    if (syncButton_)
        syncButton_->setHidden(pads);
    if (pitchLabel_)
        pitchLabel_->setHidden(!pads);
    if (bpmXSyncLabel_)
        bpmXSyncLabel_->setHidden(pads);
    // Needs a deck, unlike the hiding above, which follows the mode alone.
    if (syncButton_ && engineTrack_) {
        syncButton_->setEnabled(engineTrack_->syncIsAvailable());
        syncButton_->setValue(engineTrack_->syncIsSynced() ? 1.0f : 0.0f);
    }
}

void LandscapeTrack::enableDocumentViews() {
    // No deck counts as unable to play, so the menus are blocked then as well.
    bool const can = engineTrack_ && engineTrack_->canPlay();
    // Modes 1 and 2 are left out, so their menus keep taking touches with no song loaded. The
    // order has no effect.
    for (int mode : {0, 3, 5, 6, 7, 4})
        if (auto menu = menuOfMode(mode))
            menu->view()->setUserInteractionEnabled(can);
}

void LandscapeTrack::updateEffectLatchDisplay() {
    if (!chooserPanelController_ || !engineTrack_)
        return;
    // Both conditions count: a latch that is on while the effect is disabled leaves the light
    // dark.
    if (auto const& light = chooserPanelController_->fxActiveLight())
        light->setHidden(!(engineTrack_->effectLatchOn() && engineTrack_->effectEnabled()));
}

void LandscapeTrack::updateModeChooserLoopButton() {
    if (!chooserPanelController_ || !engineTrack_)
        return;
    // Index 0 means no loop, here as in onSync and checkNoLoopButton.
    if (auto const& light = chooserPanelController_->loopActiveLight())
        light->setHidden(engineTrack_->loopIndex() == 0);
}

void LandscapeTrack::checkNoLoopButton() {
    // Goes through the loop menu, so without that menu the loop is left running.
    if (engineTrack_ && engineTrack_->loopIndex() != 0 && loopMenuController_)
        loopMenuController_->deactivateLoop();
}

void LandscapeTrack::updateDeckDigitalDeck() {
    if (!AppCenter::hasShared())
        return;
    bool const digital = AppCenter::shared().digitalDeckMode() != 0;
    if (deck_)
        deck_->setHasDigitalAspect(digital);
    // Visible when the deck is not digital and the mode leaves the turntable in view; either one
    // failing hides it.
    if (motorButton_)
        motorButton_->setHidden(digital || !modeShowsDeck());
    if (deckImage_)
        deckImage_->setImage(platform::ui::Image::named(digital ? "Horiz_DeckBackDigital" : "Horiz_DeckBackVinyl"));
}

void LandscapeTrack::updateDeckMediaForDeck() {
    if (!deck_ || !engineTrack_)
        return;
    deck_->setFullArtwork(AppCenter::shared().fullAlbumArtworkMode() != 0);
    deck_->setTextureArtwork(engineTrack_->textureArtwork().as<UXGLTexture>());
}

// --- tempo labels and ticks -----------------------------------------------------------

void LandscapeTrack::doUpdatePitchLabel() {
    if (!engineTrack_)
        return;
    float const bpm = engineTrack_->getBPM();
    std::string text = "---";
    // Dashes stand for a deck that can't play or a tempo of 0. Otherwise one decimal is shown: 128
    // becomes "128.0" and 99.96 becomes "100.0".
    if (engineTrack_->canPlay() && bpm != 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%2.1f", double(bpm));
        text = buffer;
    }
    if (bpmLabel_)
        bpmLabel_->setText(text);
    // The pitch menu repeats the same text in two labels, so the three readouts can't differ.
    if (pitchMenuController_) {
        if (auto const& l = pitchMenuController_->bpmLabel())
            l->setText(text);
        if (auto const& l = pitchMenuController_->adjustButtonTapLabel2())
            l->setText(text);
    }
}

void LandscapeTrack::displayLinkTime() {
    if (!meter_)
        return;
    // Visibility decides here, not focus: a panel in view without the focus still switches the
    // meter to the master output.
    if (samplerPanelShown()) {
        if (engine_)
            meter_->setValue(engine_->masterOutMeter());
    } else if (engineTrack_) {
        meter_->setValue(engineTrack_->outLevelMeter());
    }
}

void LandscapeTrack::lowPriorityUiTime() {
    if (updatePitchLabelPending_) {
        doUpdatePitchLabel();
        updatePitchLabelPending_ = false;
    }
    // Passed on at every tick, as the drift has no pending mark of its own.
    if (syncButton_ && engineTrack_)
        syncButton_->setDuty(engineTrack_->beatDrift());
    if (!engine_)
        return;
    // Tenths, halves away from zero.
    int const t = int(std::lround(double(engine_->getXSyncBpm()) * 10.0));
    // Comparing rounded tenths hides smaller changes: 120.26 gives 1203, and so does 120.31, so
    // the label is left alone.
    if (t == mDisplayedXSyncBpm_)
        return;
    // Stored before the label is tested, so displayedXSyncBpm() follows the engine even without a
    // label.
    mDisplayedXSyncBpm_ = t;
    if (!bpmXSyncLabel_)
        return;
    // A tempo that rounds to 0 tenths, such as 0.04, blanks the label; 1203 is shown as "120.3".
    if (t != 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%1.1f", t * 0.1);
        bpmXSyncLabel_->setText(buffer);
    } else {
        bpmXSyncLabel_->setText("");
    }
}

// --- panel callbacks ------------------------------------------------------------------

void LandscapeTrack::onPortraitPanelSamplerBankChanged() {
    updateVolumeKnob();
    ableSyncButtons();
    updatePitchKnob();
}

void LandscapeTrack::onPortraitPanelSamplerFocusChanged() {
    updateVolumeKnob();
    // Marks the tempo labels only; their text follows on the next low-priority tick, while the
    // knobs are refreshed at once.
    updatePitchLabel();
    if (pitchMenuController_)
        pitchMenuController_->updatePitchKnob();
    // The new focus may have moved to or from the banks, which decides whether the pitch knob is
    // enabled.
    ableSyncButtons();
    updatePitchKnob();
}

void LandscapeTrack::inputXSyncModeChanged() {
    if (samplerPanelController_)
        samplerPanelController_->inputXSyncModeChanged();
    ableSyncButtons();
}
