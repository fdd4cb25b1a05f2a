/*
 * Creates a deck model, ties it to its engine deck and physics, and takes those ties apart again.
 * Both partners are given a plain pointer back to this object, so unbinding and destruction must
 * clear it before the model goes. The index picks the engine deck, so it has to be set before the
 * engine; the defaults come last, once both partners are in place.
 */
#include "model/deck/AppEngineDeck.h"

#include <utility>

#include "audio/engine/DspEngine.h"
#include "foundation/timers/NXTargetAction.h"
#include "model/center/StateChangeDelay.h"
#include "model/engine/AppEngine.h"
#include "model/deck/TapTempo.h"
#include "model/physics/DeckPhisic.h"

std::shared_ptr<AppEngineDeck> AppEngineDeck::create() {
    auto deck = std::make_shared<AppEngineDeck>(Key{});
    // Kept out of the constructor: init calls shared_from_this, which throws until a shared
    // pointer owns the object.
    deck->init();
    return deck;
}

AppEngineDeck::AppEngineDeck(Key) {}

AppEngineDeck::~AppEngineDeck() {
    if (exporter_)
        exporter_->exportCancel();
    if (engineDeck_)
        engineDeck_->SetAppEngineDeck(nullptr);
    // The physics may have been given another delegate since; only our own registration is
    // withdrawn.
    if (deckPhisic_ && deckPhisic_->delegate() == this)
        deckPhisic_->setDelegate(nullptr);
}

void AppEngineDeck::init() {
    engineDeck_ = nullptr;
    filterCurrentType_ = -1;
    pitchRangeMax_ = pitchRange_ = 0.15f;
    adjustFactor_ = 1.0f;
    tapTempo_ = std::make_unique<TapTempo>();
    deckTouchingDelay_ = std::make_unique<StateChangeDelay>();
    // The input must stay on for 0.3 s before the output turns on, and off for 2 s before it turns
    // off. Letting go for 1 s and touching again therefore reports nothing.
    deckTouchingDelay_->setDelayTimeToOff(2.0);
    deckTouchingDelay_->setDelayTimeToOn(0.3);
    deckTouchingDelay_->setOutChanged(
        NXTargetAction::createWithTargetWithAction(shared_from_this(), &AppEngineDeck::onDeckTouchDelayed));
}

void AppEngineDeck::setupIndexEnginePhisic(int index, AppEngine* engine, std::shared_ptr<DeckPhisic> phisic) {
    setIndex(index);
    setAppEngine(engine);
    setDeckPhisic(std::move(phisic));
    if (deckPhisic_)
        deckPhisic_->setDelegate(this);
    setupDefaults();
}

void AppEngineDeck::setAppEngine(AppEngine* engine) {
    if (!engine) {
        // Unbound, nothing of the song may call back: the timers and a copy
        // would keep this deck alive past its engine.
        stopTimers();
        // The member is emptied before the cancel, so code reached from exportCancel already finds
        // no exporter here.
        if (exporter_)
            std::exchange(exporter_, nullptr)->exportCancel();
    }
    // Also needed when moving to another engine: the old engine deck must not keep pointing here.
    if (engineDeck_)
        engineDeck_->SetAppEngineDeck(nullptr);
    appEngine_ = engine;
    engineDeck_ = engine ? &engine->getDspEngine()->mEngineDecks[index_ == 1 ? 1 : 0] : nullptr;
    if (engineDeck_)
        engineDeck_->SetAppEngineDeck(this);
}

void AppEngineDeck::setupDefaults() {
    setVolume(0.5f);
    setPitch(1.0f);
    setEqLow(0.5f);
    setEqMid(0.5f);
    setEqHigh(0.5f);
    setMotorOn(true);
    effectParameterX_ = 0.5f;
    effectParameterY_ = 0.5f;
}

AppEngineDeck* AppEngineDeck::otherDeck() const {
    if (!appEngine_)
        return nullptr;
    // The pointer is borrowed from the engine's shared one; use it at once and don't store it.
    return (index_ == 1 ? appEngine_->trackA() : appEngine_->trackB()).get();
}

void AppEngineDeck::performDelegate(Selector selector) {
    if (delegate_)
        (delegate_->*selector)(*this);
}

Orbel::Tessel::FX::Zenta::Engine::Deck* AppEngineDeck::dspDeck() const {
    return engineDeck_ ? engineDeck_->mpDspDeck : nullptr;
}

void AppEngineDeck::updateDriftConditions() {
    if (appEngine_)
        appEngine_->updateXSyncDriftUpdateConditions();
}
