// Playing is the record coupled to the running platter: friction with motor.

#include "audio/engine/DspEngine.h"
#include "model/center/StateChangeDelay.h"
#include "model/deck/AppEngineDeck.h"
#include "model/physics/DeckPhisic.h"

// Switching on also starts a stopped motor, since a record resting on a still platter would not
// move. The mutual calls with setMotorOn end: its on path doesn't call back here, and the off path
// here doesn't touch the motor.
void AppEngineDeck::setFrictionOn(bool on) {
    frictionOn_ = on;
    if (on) {
        if (deckPhisic_ && !deckPhisic_->motorOn()) {
            setMotorOn(true);
            performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdatePlayStatus);
        }
        autoPlayAllowed_ = true;
    }
    if (deckPhisic_)
        deckPhisic_->setPlayOn(on);
    updateDriftConditions();
}

// Stopping the motor also releases the record. Starting it leaves the friction as it was, so the
// platter can turn without the deck playing.
void AppEngineDeck::setMotorOn(bool on) {
    motorOn_ = on;
    if (deckPhisic_)
        deckPhisic_->setMotorOn(on);
    if (!on) {
        setFrictionOn(false);
        performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdatePlayStatus);
    }
    updateDriftConditions();
}

void AppEngineDeck::playbackToOn() {
    setFrictionOn(true);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdatePlayStatus);
}

void AppEngineDeck::playbackToOff() {
    setFrictionOn(false);
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdatePlayStatus);
}

// Losing the ability to play stops playback, but gaining it doesn't start any. Listeners hear only
// of a change, while the drift conditions are checked on every call.
void AppEngineDeck::setCanPlay(bool canPlay) {
    if (canPlay != canPlay_) {
        canPlay_ = canPlay;
        if (!canPlay)
            setFrictionOn(false);
        performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdatePlayStatus);
    }
    updateDriftConditions();
}

void AppEngineDeck::digitalDeckModeChanged() { setMotorOn(true); }

void AppEngineDeck::deckWasStopped(DeckPhisic&) {
    setMotorOn(false);
    setFrictionOn(false);
}

// The raw touch goes only into the delay; isTouchingDeck_ and the listeners follow its output in
// onDeckTouchDelayed.
void AppEngineDeck::deckIsTouching(bool touching) { deckTouchingDelay_->setInValue(touching); }

void AppEngineDeck::onDeckTouchDelayed() {
    isTouchingDeck_ = deckTouchingDelay_->outValue();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckIsTouchingDeckUpdated);
}

void AppEngineDeck::deckSpeedChanged(float ratio) {
    if (auto* deck = dspDeck())
        deck->SetPlatterSpeed(ratio);
}

// Drift needs a playing deck whose deep analysis has finished and left beats to compare.
bool AppEngineDeck::conditionsForDrift() const {
    return frictionOn_ && canPlay_ && engineDeck_ && !engineDeck_->IsDeepCalculating() &&
           engineDeck_->IsDeepBeatsAvailable();
}
