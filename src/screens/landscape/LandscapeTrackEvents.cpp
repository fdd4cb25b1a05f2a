// The deck model's events, the screen's activation and the analysis
// progress line.
#include "screens/landscape/LandscapeTrack.h"

#include "model/deck/AppEngineDeck.h"
#include "model/songs/DJSong.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/deck/DeckView.h"
#include "screens/effects/LandscapePanelEffect.h"
#include "screens/landscape/LandscapeMenuCue.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeMenuWave.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "screens/waveform/WaveformViewController.h"

// Carries the deck model's reports to the widgets of one landscape track, and brings those widgets
// up to date when the screen is activated. Handlers either refresh a group of controls or pass a
// value on to the waveform, which they reach through waveform() and skip when it is null. Loading
// a song drives one progress line in stages: 0.01 at the start, up to 0.3 while the waveform
// arrives, up to 1 during the pre-analysis, then 0 to fade it out. Views and menu controllers are
// optional, so they are tested before use.
WaveformViewController* LandscapeTrack::waveform() const {
    return waveMenuController_ ? waveMenuController_->controller().get() : nullptr;
}

// Events that came while the screen was inactive may not have reached the widgets, so this
// refreshes them group by group from the current state instead of waiting for the next event.
void LandscapeTrack::activate() {
    updatePlayButtons();
    updateVolumeKnob();
    updateEqKnobs();
    updateMediaInfo();
    ableSyncButtons();
    enableDocumentViews();
    if (loopMenuController_)
        loopMenuController_->updateCurrentLoop();
    if (pitchMenuController_)
        pitchMenuController_->updatePitchKnob();
    updatePitchLabel();
    if (cueMenuController_)
        cueMenuController_->refreshCuesStatus();
    if (fxMenuController_)
        fxMenuController_->updateCurrentEffect();
    if (effectPanelController_)
        effectPanelController_->effectChanged();
    if (samplerPanelController_)
        samplerPanelController_->updateButtonsTitlesAndStatus();
    if (engineTrack_)
        engineTrack_->updateAllStatesAndValues();
    deckHeadphonesImagesUpdate();
    // Zero fades the line out. If an analysis is still running, its next update brings the line
    // back.
    setProgressLevel(0);
    updateEffectLatchDisplay();
}

void LandscapeTrack::deactivate() {
    // A running sample recording stops when the screen goes away.
    if (samplerPanelController_)
        samplerPanelController_->makeSureRecordingIsOff();
}

// Level is a fraction from 0 to 1 and is not clamped here, so callers keep it in range. Exactly 0
// is the command to hide the line, not an empty bar.
void LandscapeTrack::setProgressLevel(float level) {
    if (!progressBack_)
        return;
    if (level == 0) {
        auto back = progressBack_;
        platform::ui::Animation::animate(kProgressFade, [&] { back->setAlpha(0); });
        return;
    }
    // Undoes an earlier fade at once, without animation, so a new load is visible from its first
    // step.
    progressBack_->setAlpha(1);
    if (progressLine_) {
        platform::ui::Rect b = progressBack_->bounds();
        // The line never gets shorter than the kProgressFloor share of the width, so even level
        // 0.01 can be seen. Level 1 gives the full width whatever the floor is.
        progressLine_->setFrame({b.x(), b.y(), b.width() * (kProgressFloor + (1 - kProgressFloor) * level),
                                 b.height()});
    }
}

void LandscapeTrack::onAppEngineDeckFileImportStarts(AppEngineDeck&) {
    updateMediaInfo();
    if (loadActivity_) {
        loadActivity_->setHidden(false);
        loadActivity_->startAnimating();
    }
    // A small value instead of 0, because 0 would hide the line just as the load begins.
    setProgressLevel(0.01f);
}

void LandscapeTrack::onAppEngineDeckWaveformLoadStarts(AppEngineDeck&) { setProgressLevel(0.01f); }

void LandscapeTrack::onAppEngineDeckWaveformUpdate(AppEngineDeck& deck) {
    if (auto* w = waveform())
        w->setWaveData(deck.waveData());
}

void LandscapeTrack::onAppEngineDeckWaveformUpdateAmount(AppEngineDeck& deck, float amount) {
    onAppEngineDeckWaveformUpdate(deck);
    // The waveform stage owns the range 0.01 to 0.3: amount 0.5 gives 0.155, and amount 1 ends at
    // 0.3, where the pre-analysis takes over.
    setProgressLevel(0.01f + 0.29f * amount);
}

void LandscapeTrack::onAppEngineDeckPreanalisysStart(AppEngineDeck&) { setProgressLevel(0.3f); }

void LandscapeTrack::onAppEngineDeckPreanalisysUpdate(AppEngineDeck&, float amount) {
    // The pre-analysis fills the rest: amount 0.5 gives 0.65 and amount 1 gives 1.
    setProgressLevel(0.3f + 0.7f * amount);
}

void LandscapeTrack::onAppEngineDeckPreanalisysEnd(AppEngineDeck&) { setProgressLevel(0); }

// The spinner started by the file import stops here, not at the end of the pre-analysis, which
// fades only the progress line.
void LandscapeTrack::onAppEngineDeckPreanalisysDisplay(AppEngineDeck&) {
    if (loadActivity_) {
        loadActivity_->stopAnimating();
        loadActivity_->setHidden(true);
    }
    setProgressLevel(0);
}

void LandscapeTrack::onAppEngineDeckCanStartPlayback(AppEngineDeck& deck) {
    if (auto* w = waveform())
        w->setDurationSeconds(float(deck.getDurationSeconds()));
    enableDocumentViews();
}

// Takes the track back to its look without a song. The spinner and the progress line are reset
// here too, since a song can be unloaded before its analysis was ever displayed.
void LandscapeTrack::onAppEngineDeckCleanup(AppEngineDeck&) {
    if (auto* w = waveform()) {
        w->setBeats(std::shared_ptr<WaveformViewController::Beats const>());
        w->setWaveData(std::shared_ptr<WaveformViewController::Bytes const>());
        if (auto const& label = w->preanalisysLabel())
            label->setHidden(true);
        w->deactivateLoop();
    }
    setProgressLevel(0);
    if (loadActivity_) {
        loadActivity_->stopAnimating();
        loadActivity_->setHidden(true);
    }
    updatePlayButtons();
    if (cueMenuController_)
        cueMenuController_->refreshCuesStatus();
    if (loopMenuController_)
        loopMenuController_->deactivateLoop();
    enableDocumentViews();
}

void LandscapeTrack::onAppEngineDeckSyncInfoChanged(AppEngineDeck&) {
    ableSyncButtons();
    updatePitchLabel();
    if (pitchMenuController_)
        pitchMenuController_->updatePitchKnob();
}

void LandscapeTrack::onAppEngineDeckUpdateLoop(AppEngineDeck& deck) {
    if (auto* w = waveform()) {
        // Loop index 0 means that no loop is set, so the waveform's loop display is switched off
        // instead of being given a range.
        if (deck.loopIndex() != 0)
            w->displayLoopDisplayTo(deck.loopFrom(), deck.loopTo(), deck.loopLongestEnd());
        else
            w->deactivateLoop();
    }
    updateModeChooserLoopButton();
}

void LandscapeTrack::onAppEngineDeckDeactivateLoop(AppEngineDeck&) {
    if (auto* w = waveform())
        w->deactivateLoop();
    updateModeChooserLoopButton();
}

void LandscapeTrack::onAppEngineDeckUpdatePosition(AppEngineDeck&, double position) {
    if (auto* w = waveform())
        w->setPositionCursor(float(position));
}

void LandscapeTrack::onAppEngineDeckIsTouchingDeckUpdated(AppEngineDeck&) {
    if (auto* w = waveform(); w && engineTrack_)
        w->setFocusOnCursor(engineTrack_->isTouchingDeck());
}

// The deck view is told about the index even when no cue belongs to it; the cue pointer is then
// null. With three cues, index 2 passes the third one, while index 3 or -1 passes null.
void LandscapeTrack::onAppEngineDeckCueUpdatedIndex(AppEngineDeck& deck, int index) {
    if (!deck_)
        return;
    DJSongCue const* cue = nullptr;
    if (deck.canPlay() && deck.songForMedia() && index >= 0) {
        auto const& cues = deck.songForMedia()->cues();
        if (std::size_t(index) < cues.size())
            cue = &cues[std::size_t(index)];
    }
    deck_->updateCueInfo(index, cue);
}

void LandscapeTrack::onAppEngineDeckEffectUpdatedXY(AppEngineDeck&) {
    if (effectPanelController_)
        effectPanelController_->updatedXY();
}
