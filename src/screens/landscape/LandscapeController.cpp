/*
 * Runs the two-deck landscape screen between the engine and its two tracks. viewDidLoad() ties
 * each track to its deck model and wires the crossfader and record button; setViewIsActive() then
 * makes the tracks and this controller the engine's delegates and brings the controls up to date.
 * After that, timer and engine callbacks are passed on to both tracks or shown in the controls,
 * while touches go the other way, into the engine. Tracks and controls may be absent, and each use
 * checks for that.
 */
#include "screens/landscape/LandscapeController.h"

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/View.h"
#include "screens/deck/DeckView.h"
#include "screens/landscape/LandscapeTrack.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLMeter.h"

namespace Event = platform::ui::ControlEvent;

LandscapeController::~LandscapeController() {
    // Clears the engine's delegate only if it is still this screen, since another one may have
    // taken the place. hasShared() is asked first, so shared() is not called when there is no
    // center.
    if (AppCenter::hasShared())
        if (AppEngine* engine = AppCenter::shared().engine(); engine && engine->delegate() == this)
            engine->setDelegate(nullptr);
    releaseOutlets();
}

// Calls f for each track present, A before B.
template <class F>
void LandscapeController::bothTracks(F&& f) const {
    for (auto const* t : {&trackA_, &trackB_})
        if (*t)
            f(**t);
}

void LandscapeController::viewDidLoad() {
    platform::ui::ViewController::viewDidLoad();
    auto& center = AppCenter::shared();
    engine_ = center.engine();
    // Index 0 stands for track A and 1 for B, as in updateDeckMediaForDeck().
    if (trackA_)
        trackA_->setControllerAndIndex(this, 0);
    if (trackB_)
        trackB_->setControllerAndIndex(this, 1);
    // The screen's two turntables are its tracks'.
    setDeckViewA(trackA_ ? trackA_->deck() : nullptr);
    setDeckViewB(trackB_ ? trackB_->deck() : nullptr);
    if (trackA_ && trackA_->deck()) {
        trackA_->deck()->setDeckPhisic(center.deckPhisicA());
        trackA_->deck()->setScissorArea(kScissorA);
    }
    if (trackB_ && trackB_->deck()) {
        trackB_->deck()->setDeckPhisic(center.deckPhisicB());
        trackB_->deck()->setScissorArea(kScissorB);
    }
    std::weak_ptr<platform::ui::Object> self = weak_from_this();
    if (crossFaderKnob_) {
        // A double tap sets the crossfader to 0.5, the same value for both sides in
        // onCrossLevel().
        crossFaderKnob_->setDoubleTapSetsValue(0.5f);
        crossFaderKnob_->addTarget(self, [this](platform::ui::Control&) { onCrossFaderChanged(); },
                                   Event::ValueChanged);
    }
    if (recordButton_)
        recordButton_->addTarget(self, [this](platform::ui::Control&) { onRecordTouched(); }, Event::ValueChanged);
}

void LandscapeController::setViewIsActive(bool active) {
    // Read before the base call, which is handed the new state.
    bool const wasActive = viewIsActive();
    DJScreenController::setViewIsActive(active);
    // Activation runs in full even if the screen was active already, so it can take the delegates
    // back; deactivation runs only on a real change.
    if (active) {
        if (engine_) {
            if (engine_->trackA())
                engine_->trackA()->setDelegate(trackA_.get());
            if (engine_->trackB())
                engine_->trackB()->setDelegate(trackB_.get());
            engine_->setDelegate(this);
        }
        bothTracks([](LandscapeTrack& t) { t.activate(); });
        // The engine reports to one delegate at a time, so changes made while another held that
        // place did not arrive here; both controls are read afresh.
        updateCrossFaderKnob();
        onAppEngineUpdateRecordingStatus();
    } else if (wasActive) {
        bothTracks([](LandscapeTrack& t) { t.deactivate(); });
    }
}

void LandscapeController::displayLinkTime() {
    bothTracks([](LandscapeTrack& t) { t.displayLinkTime(); });
}

void LandscapeController::lowPriorityUiTime() {
    bothTracks([](LandscapeTrack& t) { t.lowPriorityUiTime(); });
}

void LandscapeController::updateDeckDigitalDeck() {
    bothTracks([](LandscapeTrack& t) { t.updateDeckDigitalDeck(); });
}

void LandscapeController::updateDeckMediaForDeck(int deck) {
    // Any index other than 0 means track B.
    auto const& track = deck != 0 ? trackB_ : trackA_;
    if (track)
        track->updateDeckMediaForDeck();
}

void LandscapeController::updateCrossFaderKnob() {
    if (!crossFaderKnob_ || !engine_)
        return;
    crossFaderKnob_->setValue(engine_->crossfade());
    // Decks on separate channels: the crossfader has no effect there.
    crossFaderKnob_->setEnabled(engine_->outputMode() != 2);
}

void LandscapeController::onAppEngineInputXSyncModeChanged() {
    bothTracks([](LandscapeTrack& t) { t.inputXSyncModeChanged(); });
}

void LandscapeController::onAppEngineUpdateRecordingStatus() {
    if (recordButton_ && engine_)
        recordButton_->setValue(engine_->isRecording() ? 1.0f : 0.0f);
}

// Moves the knob only; whether it is enabled depends on the output mode, which
// updateCrossFaderKnob() handles.
void LandscapeController::onAppEngineUpdateCrossFade() {
    if (crossFaderKnob_ && engine_)
        crossFaderKnob_->setValue(engine_->crossfade());
}

void LandscapeController::onAppEngineWaveformRectifiedChanged() {
    bothTracks([](LandscapeTrack& t) { t.waveformRectifiedChanged(); });
}

void LandscapeController::onAppEngineOutputModeChanged() {
    bothTracks([](LandscapeTrack& t) { t.deckHeadphonesImagesUpdate(); });
    updateCrossFaderKnob();
}

void LandscapeController::onCrossFaderChanged() {
    if (engine_ && crossFaderKnob_)
        engine_->setCrossfade(crossFaderKnob_->value());
}

// The touch opens the recorder browser and does not use the button's own value; the button follows
// the engine through onAppEngineUpdateRecordingStatus().
void LandscapeController::onRecordTouched() {
    if (engine_)
        engine_->showRecorderBrowser();
}

// The two meters mirror each other: 0.25 gives 0.25 on A and 0.75 on B.
void LandscapeController::onCrossLevel(float value) {
    if (trackA_ && trackA_->meter())
        trackA_->meter()->setValue(value);
    if (trackB_ && trackB_->meter())
        trackB_->meter()->setValue(1 - value);
}

// The three buttons are cleared through their setters, as they are not fields reset here like the
// tracks, the knob and the record button.
void LandscapeController::releaseOutlets() {
    trackA_.reset(), trackB_.reset(), crossFaderKnob_.reset(), recordButton_.reset();
    setSettingsButton(nullptr), setHelpButton(nullptr), setInfoButton(nullptr);
}
