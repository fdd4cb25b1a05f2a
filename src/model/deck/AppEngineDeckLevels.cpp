/*
 * Turns 0..1 fader and EQ values into decibels for the engine deck, passes on mute and headphone
 * send, and reads the level meter back. The volume, EQ and headphone setters store their value
 * before looking for an engine, so it is kept even when none is there; mute is stored nowhere
 * here. The three EQ setters share one conversion, which holds the engine lock while it changes a
 * band.
 */
#include <algorithm>
#include <cmath>

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "pymo/ScopedLock.h"

namespace {

// The fader covers -12..+12 dB: the deck is never silent through it alone.
float volumeToDB(float v) { return std::clamp(std::clamp(v, 0.0f, 1.0f) * 24.0f - 12.0f, -12.0f, 12.0f); }

// Makes 0.5 exactly 0 dB on the band's -40..+12 dB.
const float kEqExponent = std::log(40.0f / 52.0f) / std::log(0.5f);

}  // namespace

void AppEngineDeck::setVolume(float volume) {
    if (volume == volume_)
        return;
    volume_ = volume;
    // The raw value is stored and the clamp applies to the decibels: 0.75 gives 0.75 * 24 - 12 = 6
    // dB.
    if (auto* deck = dspDeck())
        deck->SetVolume(volumeToDB(volume));
}

float AppEngineDeck::getVolumeDB() const { return volumeToDB(volume_); }

void AppEngineDeck::setVolumeDB(float dB) {
    // Inverse of volumeToDB: 6 dB gives 18 / 24 = 0.75.
    setVolume(std::clamp((std::clamp(dB, -12.0f, 12.0f) + 12.0f) / 24.0f, 0.0f, 1.0f));
}

void AppEngineDeck::applyEqBand(int band, float v) {
    auto* deck = dspDeck();
    if (!deck)
        return;
    // Below 0 the power is NaN, which would reach the filters.
    const float dB = std::pow(std::clamp(v, 0.0f, 1.0f), kEqExponent) * 52.0f - 40.0f;
    Pymo::ScopedLock lock(&engineDeck_->mpEngine->mLock);
    // At this point 0 has become -40 dB, 0.5 has become 0 dB and 1 has become +12 dB.
    auto& eq = deck->AccessFXSection().GetEQ();
    if (band == 0)
        eq.Low(dB);
    else if (band == 1)
        eq.Mid(dB);
    else
        eq.High(dB);
}

void AppEngineDeck::setEqLow(float v) {
    eqLow_ = v;
    applyEqBand(0, v);
}

void AppEngineDeck::setEqMid(float v) {
    eqMid_ = v;
    applyEqBand(1, v);
}

void AppEngineDeck::setEqHigh(float v) {
    eqHigh_ = v;
    applyEqBand(2, v);
}

void AppEngineDeck::setHeadphoneSend(int send) {
    headphoneSend_ = send;
    if (engineDeck_)
        engineDeck_->mpEngine->mMixer.SetDeckHeadphoneSend(
            static_cast<Orbel::Tessel::FX::Zenta::Engine::Decks::DeckID>(index_), send != 0);
}

void AppEngineDeck::incHeadphoneSend() { setHeadphoneSend((headphoneSend_ + 1) % 2); }

void AppEngineDeck::setMute(bool mute) {
    if (auto* deck = dspDeck())
        deck->Mute(mute);
}

void AppEngineDeck::deckArmUp(bool up) { setMute(up); }

float AppEngineDeck::outLevelMeter() const {
    const auto* deck = dspDeck();
    return deck ? std::sqrt(deck->GetMeterValue()) : 0.0f;
}
