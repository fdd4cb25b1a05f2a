/*
 * Builds the audio engine and two deck models, binds them together and applies the starting mixer
 * settings. A setter first stores its value for the getters, then hands it to the engine: under
 * the engine lock for crossfader and output mode, through an atomic flag for the input switches.
 * Where decks or the delegate depend on a setting, they are told last, so they read the new value.
 * The engine is created before the decks are bound and destroyed after they are released.
 */
#include "model/engine/AppEngine.h"

#include "audio/engine/DspEngine.h"
#include "model/center/AppCenter.h"
#include "pymo/ScopedLock.h"

using Orbel::Tessel::FX::Zenta::Engine::Decks;

namespace {

std::unique_ptr<DspEngine> makeDspEngine() {
    const AppServices& services = AppCenter::services();
    // The audio device factory is optional; without one the engine is default-constructed.
    if (services.makeAudioHardware)
        return std::make_unique<DspEngine>(services.makeAudioHardware());
    return std::make_unique<DspEngine>();
}

}  // namespace

AppEngine::AppEngine() : dspEngine_(makeDspEngine()) {
    trackA_ = AppEngineDeck::create();
    trackB_ = AppEngineDeck::create();
    AppCenter& center = AppCenter::shared();
    trackA_->setupIndexEnginePhisic(0, this, center.deckPhisicA());
    trackB_->setupIndexEnginePhisic(1, this, center.deckPhisicB());

    // These settings are only stored, so they are assigned directly; the ones below reach the
    // engine or the decks and go through their setters.
    cueToTheBeat_ = 1;
    songSwitchWarning_ = 0;
    autoPlay_ = 1;
    tapCorrectBpm_ = 0;
    setCrossFaderCurve(0);
    setCrossFaderCut(0);
    setCrossfade(0.5f);
    setOutputMode(1);
    // Has to follow the binding, because each deck reads the percentage back through its engine
    // pointer: 8 gives a pitch range of 0.92 to 1.08.
    setBPMRange(8);

    // No song analysis runs before the first activation.
    nestedPreanalisysPause_ = 1;
}

AppEngine::~AppEngine() {
    // Posted calls may keep a deck model alive past the engine: unbind both
    // first so neither reaches an engine deck that is gone.
    trackA_->setAppEngine(nullptr);
    trackB_->setAppEngine(nullptr);
    trackA_.reset();
    trackB_.reset();
    dspEngine_.reset();
}

void AppEngine::setCrossfade(float x) {
    crossfade_ = x;
    Pymo::ScopedLock lock(&dspEngine_->mLock);
    dspEngine_->mMixer.SetCrossfade(x);
}

void AppEngine::setCrossFaderCurve(int curve) {
    crossFaderCurve_ = curve;
    Pymo::ScopedLock lock(&dspEngine_->mLock);
    dspEngine_->mMixer.SetCrossfadeCurve(static_cast<Decks::CrossfadeCurve>(curve));
}

void AppEngine::setCrossFaderCut(int cut) {
    crossFaderCut_ = cut;
    Pymo::ScopedLock lock(&dspEngine_->mLock);
    dspEngine_->mMixer.SetCrossFadeCut(static_cast<Decks::CutType>(cut));
}

// Mode 2 splits the decks between left and right, so the crossfader is centred to favour neither.
// setCrossfade takes the same lock, which is not re-entrant, so the inner block must end before
// that call or it would deadlock.
void AppEngine::setOutputMode(int mode) {
    outputMode_ = mode;
    {
        Pymo::ScopedLock lock(&dspEngine_->mLock);
        dspEngine_->mMixer.SetOutputMode(static_cast<Decks::OutputMode>(mode));
    }
    if (mode == 2)
        setCrossfade(0.5f);
    if (delegate_)
        delegate_->onAppEngineOutputModeChanged();
}

void AppEngine::setLevelMic(float dB) {
    levelMic_ = dB;
    dspEngine_->mInputLevel.Level(dB);
}

void AppEngine::setLevelOut(float dB) {
    levelOut_ = dB;
    dspEngine_->mMixer.AdjustMainLevel(dB);
}

void AppEngine::setLevelHP(float dB) {
    levelHP_ = dB;
    dspEngine_->mMixer.AdjustHeadphonesLevel(dB);
}

void AppEngine::setInputXSyncMode(int mode) {
    inputXSyncMode_ = mode;
    // Relaxed order is enough for a lone flag that publishes no other data.
    dspEngine_->mInputXSyncMode.store(mode != 0, std::memory_order_relaxed);
    // The mode decides where the decks' sync availability and drift come from, so both refresh
    // their sync display.
    trackA_->validXSyncDetectedChanged();
    trackB_->validXSyncDetectedChanged();
    updateXSyncDriftUpdateConditions();
    if (delegate_)
        delegate_->onAppEngineInputXSyncModeChanged();
}

void AppEngine::setEnableBuiltInMic(int enable) {
    enableBuiltInMic_ = enable;
    dspEngine_->mEnableBuiltInMic.store(enable != 0, std::memory_order_relaxed);
    trackA_->validXSyncDetectedChanged();
    trackB_->validXSyncDetectedChanged();
    updateXSyncDriftUpdateConditions();
}

// Besides changing the range, this returns both decks to normal speed, since bpmRangeUpdated
// centres the slider.
void AppEngine::setBPMRange(int range) {
    BPMRange_ = range;
    trackA_->bpmRangeUpdated();
    trackB_->bpmRangeUpdated();
}

// Each deck responds by starting its motor; the friction is not switched on.
void AppEngine::digitalDeckModeChanged() {
    trackA_->digitalDeckModeChanged();
    trackB_->digitalDeckModeChanged();
    if (delegate_)
        delegate_->onAppEngineDeckDigitalModeChanged();
}
