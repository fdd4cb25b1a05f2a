// Which deck is shown, activation, and the decks' looks.
#include "screens/portrait/PortraitController.h"

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Image.h"
#include "screens/deck/DeckView.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/gl/UXGLTexture.h"
#include "widgets/knobs/UXKnob.h"

// Holds which deck is shown and carries model state into the widgets when that choice or the
// screen's activity changes. A selection turns the radio's tag into an index, a deck pointer and a
// waveform controller; the refreshers called after that read these three, so they are set first.
// Activation takes the delegates, repeats the whole selection and then brings both decks up to
// date. Deck pointers here are raw and null without an engine, so callers test them. The decks'
// looks come from the shared AppCenter and stay as they are while there is none.
AppEngineDeck* PortraitController::track(int index) const {
    if (!engine_)
        return nullptr;
    return (index == 1 ? engine_->trackB() : engine_->trackA()).get();
}

AppEngineDeck* PortraitController::otherTrack() const { return track(trackIndex_ == 1 ? 0 : 1); }

WaveformViewController* PortraitController::waveformViewControllerForDeck(AppEngineDeck const& deck) const {
    return (deck.index() == 1 ? waveformViewControllerB_ : waveformViewControllerA_).get();
}

void PortraitController::onTrackSelect(Control&) { onTrackSelect(); }

// Runs at set-up and at every activation as well as on a tap, so it must stand being repeated with
// the same deck.
void PortraitController::onTrackSelect() {
    // 1.
    int tag = trackSelectA_ ? trackSelectA_->getFamilyTagOn() : 0;
    // Any tag but 1 falls back to deck A, so a missing radio or one with nothing on still gives a
    // valid index.
    trackIndex_ = tag == 1 ? 1 : 0;
    engineTrack_ = track(trackIndex_);
    trackWaveformViewController_ = engineTrack_ ? waveformViewControllerForDeck(*engineTrack_) : nullptr;
    // 2.
    if (effectSelect0_ && engineTrack_)
        effectSelect0_->setOnFamilyTag(engineTrack_->effectSelected());
    // The panels pick their deck from trackIndex_, so this must come after the index is settled.
    setPanelsEngineTrack();
    // 3.
    if (waveformViewControllerA_)
        waveformViewControllerA_->view()->setHidden(trackIndex_ != 0);
    // Both waveforms sit in the same container and are only hidden or shown here; their data is
    // not reloaded on a switch.
    if (waveformViewControllerB_)
        waveformViewControllerB_->view()->setHidden(trackIndex_ != 1);
    // 4.
    updateVolumeKnob();
    updatePitchKnob();
    updatePitchLabel();
    if (engineTrack_) {
        if (eqLow_)
            eqLow_->setValue(engineTrack_->eqLow());
        if (eqMid_)
            eqMid_->setValue(engineTrack_->eqMid());
        if (eqHigh_)
            eqHigh_->setValue(engineTrack_->eqHigh());
    }
    // 5.
    applyPageAndViews();
    refreshCuesStatus();
    enableDocumentViews();
    updateMediaInfo();
    ableSyncButtons();
    switchModeSubpanel();
    updateEffectLatchDisplay();
    updateModeChooserLoopButton();
    updateLoopButtons();
}

void PortraitController::setViewIsActive(bool active) {
    // Read before the base class changes it, so that only a real step from active to inactive
    // stops a recording.
    bool const was = viewIsActive();
    DJScreenController::setViewIsActive(active);
    if (!active) {
        // A sample recording never goes on in the inactive screen.
        if (was)
            samplerPanelMakeSureRecordingIsOff();
        return;
    }
    // Taken before the decks are asked to update below, so that their events come to this screen.
    takeDelegates();
    updatePlayButtons();
    onTrackSelect();
    if (engine_)
        for (auto const& t : engine_->tracks())
            if (t)
                t->updateAllStatesAndValues();
    if (crossFaderKnob_ && engine_)
        crossFaderKnob_->setValue(engine_->crossfade());
    if (meterMix_ && crossFaderKnob_)
        meterMix_->setValue(crossFaderKnob_->value());
    deckHeadphonesImagesUpdate();
    for (auto const& w : {waveformViewControllerA_, waveformViewControllerB_})
        if (w)
            w->setProgressLevel(0);
    onAppEngineUpdateRecordingStatus();
    samplerPanelActivated();
}

void PortraitController::updateDeckMediaForDeck(int deck) {
    if (!AppCenter::hasShared())
        return;
    // Any number but 0 means deck B here, while track() takes any index but 1 as deck A. The
    // mapping on the next line keeps view and model in step: 2 gives deckB_ and track(1).
    auto const& view = deck == 0 ? deckA_ : deckB_;
    AppEngineDeck* model = track(deck == 0 ? 0 : 1);
    if (!view || !model)
        return;
    view->setFullArtwork(AppCenter::shared().fullAlbumArtworkMode() != 0);
    view->setTextureArtwork(model->textureArtwork().as<UXGLTexture>());
}

void PortraitController::updateDeckDigitalDeck() {
    if (!AppCenter::hasShared())
        return;
    bool const digital = AppCenter::shared().digitalDeckMode() != 0;
    for (auto const& d : {deckA_, deckB_})
        if (d)
            d->setHasDigitalAspect(digital);
    // The motor buttons belong to the vinyl look and are hidden in the digital one.
    for (auto const& m : {motorButtonA_, motorButtonB_})
        if (m)
            m->setHidden(digital);
    auto plate = platform::ui::Image::named(digital ? "Vert_DeckBackDigital" : "Vert_DeckBackVinyl");
    for (auto const& b : {deckAImage_, deckBImage_})
        if (b)
            b->setImage(plate);
}
