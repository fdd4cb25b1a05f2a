// The models' events while the screen is active, the waveform seek and the
// panels' events.
#include "screens/portrait/PortraitController.h"

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/songs/DJSong.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "screens/deck/DeckView.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLImage.h"

namespace {

// Takes a null waveform or one without an indicator, so the handlers can pass what waveformOf
// gives unchecked. Hiding and animating change together, so that no hidden indicator goes on
// running.
void showActivity(WaveformViewController* w, bool shown) {
    if (!w || !w->activity())
        return;
    w->activity()->setHidden(!shown);
    if (shown)
        w->activity()->startAnimating();
    else
        w->activity()->stopAnimating();
}

}  // namespace

// --- the mixer ---

void PortraitController::onAppEngineInputXSyncModeChanged() {
    samplerPanelInputXSyncModeChanged();
    // The sync button reads its state from the shown deck, so it is read again after a change of
    // mode.
    ableSyncButtons();
}

// Also called directly at activation, to catch a recording that started or stopped while the
// screen was not the delegate.
void PortraitController::onAppEngineUpdateRecordingStatus() {
    if (recordButton_ && engine_)
        recordButton_->setValue(engine_->isRecording() ? 1 : 0);
}

void PortraitController::onAppEngineUpdateCrossFade() {
    if (crossFaderKnob_ && engine_)
        crossFaderKnob_->setValue(engine_->crossfade());
    // The meter copies the knob rather than the engine, so the two agree even if the knob adjusts
    // what it was given.
    if (meterMix_ && crossFaderKnob_)
        meterMix_->setValue(crossFaderKnob_->value());
}

// Both waveforms get their data again, not just the shown one, since a later deck switch only
// unhides the other and would show the old form.
void PortraitController::onAppEngineWaveformRectifiedChanged() {
    if (!engine_)
        return;
    if (waveformViewControllerA_ && engine_->trackA())
        waveformViewControllerA_->setWaveData(engine_->trackA()->waveData());
    if (waveformViewControllerB_ && engine_->trackB())
        waveformViewControllerB_->setWaveData(engine_->trackB()->waveData());
}

// The mode decides the headphone button's image and state, and whether the crossfader can be
// moved.
void PortraitController::onAppEngineOutputModeChanged() {
    deckHeadphonesImagesUpdate();
    updateCrossFaderKnob();
}

// --- the decks ---

void PortraitController::onAppEngineDeckFileImportStarts(AppEngineDeck& deck) {
    updateMediaInfo();
    // The indicator belongs to the importing deck's own waveform, which may be the hidden one. It
    // goes off when the waveform load ends or the analysis starts.
    showActivity(waveformOf(deck), true);
}

void PortraitController::onAppEngineDeckWaveformLoadStarts(AppEngineDeck& deck) { showActivity(waveformOf(deck), true); }

void PortraitController::onAppEngineDeckWaveformLoadEnds(AppEngineDeck& deck) { showActivity(waveformOf(deck), false); }

// Can come for either deck; the data goes to that deck's waveform whether or not it is shown.
void PortraitController::onAppEngineDeckWaveformUpdate(AppEngineDeck& deck) {
    if (auto* w = waveformOf(deck))
        w->setWaveData(deck.waveData());
}

// The progress level takes over from the activity indicator here, starting from 0.
void PortraitController::onAppEngineDeckPreanalisysStart(AppEngineDeck& deck) {
    auto* w = waveformOf(deck);
    showActivity(w, false);
    if (w)
        w->setProgressLevel(0);
}

void PortraitController::onAppEngineDeckPreanalisysUpdate(AppEngineDeck& deck, float progress) {
    if (auto* w = waveformOf(deck))
        w->setProgressLevel(progress);
}

// Level 0 is also the resting state, the same one that activation and cleanup set.
void PortraitController::onAppEngineDeckPreanalisysEnd(AppEngineDeck& deck) {
    if (auto* w = waveformOf(deck))
        w->setProgressLevel(0);
}

void PortraitController::onAppEngineDeckPreanalisysDisplay(AppEngineDeck& deck) {
    auto* w = waveformOf(deck);
    // Hidden here too, so that beats which arrive without an analysis start do not leave the
    // indicator running.
    showActivity(w, false);
    if (w)
        w->setBeats(deck.beatsList());
}

void PortraitController::onAppEngineDeckCanStartPlayback(AppEngineDeck& deck) {
    // Looks at the shown deck only, so an event from the other deck leaves the menus as they were.
    // The duration below goes to the event's own deck.
    enableDocumentViews();
    if (auto* w = waveformOf(deck))
        w->setDurationSeconds(float(deck.getDurationSeconds()));
}

void PortraitController::onAppEngineDeckCleanup(AppEngineDeck& deck) {
    if (auto* w = waveformOf(deck)) {
        // Empty optionals take away the beats and the wave data, so nothing of the unloaded song
        // stays drawn.
        w->setBeats(std::optional<WaveformViewController::Beats>());
        w->setWaveData(std::optional<WaveformViewController::Bytes>());
        if (w->preanalisysLabel())
            w->preanalisysLabel()->setHidden(true);
        showActivity(w, false);
        w->deactivateLoop();
        w->setProgressLevel(0);
    }
    if (!loopChooserButtons_.empty())
        loopChooserButtons_.front()->setOnFamilyTag(-1);
    // From here on the refreshers read the models again. With nothing to play the label falls back
    // to dashes and the menus stop taking touches.
    updatePitchKnob();
    updatePitchLabel();
    enableDocumentViews();
    refreshCuesStatus();
    updatePlayButtons();
}

void PortraitController::onAppEngineDeckUpdatePlayStatus(AppEngineDeck&) { updatePlayButtons(); }

void PortraitController::onAppEngineDeckSyncInfoChanged(AppEngineDeck& deck) {
    // The pitch knob and label show one deck at a time, so a change on the other deck must not
    // touch them.
    if (deck.index() == trackIndex_) {
        updatePitchKnob();
        updatePitchLabel();
    }
    ableSyncButtons();
}

// The refresher decides what the knob shows: with the sampler in focus it is a pad's or the
// samples' volume, and the deck's change is not seen.
void PortraitController::onAppEngineDeckUpdateVolume(AppEngineDeck&) { updateVolumeKnob(); }

// Two targets: the light follows the shown deck, while the loop drawn on the waveform follows the
// deck that sent the event. A loop index of 0 means that no loop is on.
void PortraitController::onAppEngineDeckUpdateLoop(AppEngineDeck& deck) {
    updateModeChooserLoopButton();
    auto* w = waveformOf(deck);
    if (!w)
        return;
    if (deck.loopIndex() != 0)
        w->displayLoopDisplayTo(deck.loopFrom(), deck.loopTo(), deck.loopLongestEnd());
    else
        w->deactivateLoop();
}

void PortraitController::onAppEngineDeckPositionOnStartLoop(AppEngineDeck&) { updateModeChooserLoopButton(); }

// Position events of the deck that is not shown are dropped, since its waveform is hidden.
void PortraitController::onAppEngineDeckUpdatePosition(AppEngineDeck& deck, double position) {
    if (&deck == engineTrack_ && trackWaveformViewController_)
        trackWaveformViewController_->setPositionCursor(float(position));
}

void PortraitController::onAppEngineDeckCueUpdatedIndex(AppEngineDeck& deck, int cue) {
    // Only the four cue points exist; another index names no record.
    if (cue < 0 || cue > 3)
        return;
    // The deck is told by address. Whatever is not the engine's track A counts as deck B.
    bool const isA = engine_ && engine_->trackA().get() == &deck;
    auto const& view = isA ? deckA_ : deckB_;
    if (!view)
        return;
    // Stays null, and is handed on as null, when the deck cannot play, has no song or the song has
    // too few cues. With two cues, cue 2 fails 2 < 2 and the view gets no record.
    DJSongCue const* record = nullptr;
    if (deck.canPlay())
        if (auto const& song = deck.songForMedia()) {
            auto const& cues = song->cues();
            if (std::size_t(cue) < cues.size())
                record = &cues[std::size_t(cue)];
        }
    view->updateCueInfo(cue, record);
}

// The waveform's focus on the cursor lasts as long as the deck is being touched.
void PortraitController::onAppEngineDeckIsTouchingDeckUpdated(AppEngineDeck& deck) {
    if (auto* w = waveformOf(deck))
        w->setFocusOnCursor(deck.isTouchingDeck());
}

void PortraitController::onAppEngineDeckEffectUpdatedXY(AppEngineDeck&) { effectPanelUpdatedXY(); }

void PortraitController::onAppEngineDeckChangedStateForRecordingMetronome(AppEngineDeck&, bool on) {
    samplerPanelRecordingMetronome(on);
}

// --- the waveform seek ---

void PortraitController::waveformSetPosition(WaveformViewController& waveform, float position) {
    // Only the shown waveform may move the playback; a call from the other one is ignored, since
    // engineTrack_ would be the wrong deck for it.
    auto const& shown = trackIndex_ == 0 ? waveformViewControllerA_ : waveformViewControllerB_;
    if (shown.get() != &waveform || !engineTrack_)
        return;
    // With a loop on, the chooser's selection is cleared before the jump. Tag -1 leaves no button
    // of the family on.
    if (engineTrack_->loopIndex() != 0 && !loopChooserButtons_.empty())
        loopChooserButtons_.front()->setOnFamilyTag(-1);
    engineTrack_->setPlaybackPosition(position);
}

// --- the panels ---

void PortraitController::onPortraitPanelEffectLatchChanged() { updateEffectLatchDisplay(); }

// A change of bank can change whether a single pad or the bank is in focus, which decides the
// label's image and whether the pitch knob works.
void PortraitController::onPortraitPanelSamplerBankChanged() { updatePitchBpmLabel(); }

// The same knobs serve the deck, one pad or the whole bank, so each change of focus means reading
// their values from another source.
void PortraitController::onPortraitPanelSamplerFocusChanged() {
    updatePitchKnob();
    updateVolumeKnob();
    updatePitchLabel();
}

void PortraitController::onRecord(Control&) {
    if (engine_)
        engine_->showRecorderBrowser();
}
