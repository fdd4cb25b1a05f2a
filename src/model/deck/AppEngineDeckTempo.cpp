// The tempo shown and used for sync, sync to the other deck or to the
// input's tempo, tap tempo, the ×2/×0.5 correction, the bend and the
// automatic level and tempo of a newly ready deck.

#include <algorithm>
#include <cmath>

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/deck/TapTempo.h"
#include "model/engine/AppEngine.h"
#include "model/physics/DeckPhisic.h"
#include "model/songs/DJSong.h"
#include "platform/runloop/RunLoop.h"
#include "pymo/ScopedLock.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/engine/Deck.h"

void Instant::Refresh() {
    // Taken once, at the first reading, to keep mTime small. A float near 812345 can only step by
    // 0.0625 s, too coarse to time taps, while one near 1 resolves far below a millisecond.
    static const double reference = std::floor(platform::runloop::RunLoop::main().now());
    mTime = static_cast<float>(platform::runloop::RunLoop::main().now() - reference);
}

// A tempo from the database wins over the engine's own estimate. 0 means no tempo is known yet,
// and callers test for it.
float AppEngineDeck::getBPM() const {
    if (temporaryBpmFromDatabase_ != 0.0f)
        return temporaryBpmFromDatabase_;
    if (engineDeck_ && engineDeck_->IsFastBpmAvailable())
        return dspDeck()->GetNominalBPM();
    return 0.0f;
}

// Asks the engine directly, passing over the database tempo and the availability test that getBPM
// applies.
float AppEngineDeck::getRunningBPM() const { return dspDeck() ? dspDeck()->GetNominalBPM() : 0.0f; }

void AppEngineDeck::propagatePitchChangeAdjustRange() {
    if (engineDeck_)
        pitch_ = engineDeck_->GetPitchSliderValue();
    if (deckPhisic_)
        deckPhisic_->setSpeed(pitch_);
    adjustPitchRange();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckSyncInfoChanged);
}

// Widens the range so that the current pitch lies no further than halfway to an end of the slider.
// With 8 percent set and a pitch of 1.1 the result is max(0.08, 0.2) = 0.2; within 4 percent of
// normal speed the setting itself stands. The other deck is then widened to match, or, if its
// range is already larger, this deck takes that one.
void AppEngineDeck::adjustPitchRange() {
    const float own = static_cast<float>(appEngine_ ? appEngine_->BPMRange() : 0) / 100.0f;
    pitchRangeMax_ = std::max(own, std::fabs(pitch_ - 1.0f) * 2.0f);
    AppEngineDeck* other = otherDeck();
    pitchRange_ = other ? other->checkMaxPitchRange(pitchRangeMax_) : pitchRangeMax_;
}

// Only widens. A deck at 0.08 asked for 0.2 takes and returns 0.2; asked for 0.05 it keeps and
// returns 0.08.
float AppEngineDeck::checkMaxPitchRange(float x) {
    if (x > pitchRangeMax_)
        pitchRangeMax_ = pitchRange_ = x;
    return pitchRangeMax_;
}

// Ends a running loop first, even when no sync follows. In input mode the target is the input's
// tempo, and nothing more happens while that is 0; otherwise the mixer syncs this deck to the
// other one.
void AppEngineDeck::syncToOtherDeck() {
    if (loopIsActive_)
        setLoopIndex(0);
    if (!appEngine_ || !engineDeck_)
        return;
    if (appEngine_->inputXSyncMode()) {
        if (const float input = appEngine_->getXSyncBpm(); input != 0.0f)
            syncToBpm(input);
        return;
    }
    {
        Pymo::ScopedLock lock(&engineDeck_->mpEngine->mLock);
        engineDeck_->mpEngine->mMixer.Sync(static_cast<Orbel::Tessel::FX::Zenta::Engine::Decks::DeckID>(index_));
    }
    // The engine may have changed the pitch during the sync, so it is read back once the lock is
    // released.
    syncIsSynced_ = true;
    propagatePitchChangeAdjustRange();
    AppEngineDeck* other = otherDeck();
    // Without full analysis on both decks the drift can't be measured yet. Both are flagged, which
    // makes beatDrift return a fixed 0.25 until checkToggleOffOverlapStatus clears them.
    if (!hasFullAnalisys_ || (other && !other->hasFullAnalisys())) {
        syncOverlapStatus_ = true;
        if (other)
            other->setSyncOverlapStatus(true);
    }
}

// Sets the tempo first, then moves to the nearest beat, and finally reads back the pitch the
// engine arrived at so the slider and platter agree with it.
void AppEngineDeck::syncToBpm(float bpm) {
    if (!engineDeck_)
        return;
    dspDeck()->SyncTo(bpm);
    {
        Pymo::ScopedLock lock(&engineDeck_->mpEngine->mLock);
        dspDeck()->JumpToNearestBeat();
    }
    propagatePitchChangeAdjustRange();
}

void AppEngineDeck::checkToggleOffOverlapStatus() {
    // A deck that can't play counts as settled, so an empty deck doesn't hold the flag up for
    // both.
    auto settled = [](const AppEngineDeck& deck) { return deck.hasFullAnalisys() || !deck.canPlay(); };
    AppEngineDeck* other = otherDeck();
    if (!settled(*this) || (other && !settled(*other)))
        return;
    syncOverlapStatus_ = false;
    if (other)
        other->setSyncOverlapStatus(false);
}

bool AppEngineDeck::syncIsThisAvailable() const { return engineDeck_ && engineDeck_->IsFastBpmAvailable(); }

// In input mode this deck needs only its own tempo and a valid input. If its own tempo is missing,
// the last line is reached and gives false as well.
bool AppEngineDeck::syncIsAvailable() const {
    if (appEngine_ && appEngine_->inputXSyncMode() && syncIsThisAvailable())
        return appEngine_->detectedValidXSync();
    const AppEngineDeck* other = otherDeck();
    return syncIsThisAvailable() && other && other->syncIsThisAvailable();
}

bool AppEngineDeck::syncIsCalculating() const {
    if (appEngine_ && appEngine_->inputXSyncMode())
        return appEngine_->calculatingXSync();
    return engineDeck_ && engineDeck_->IsFastCalculating();
}

// Returns -1 when there is nothing to show. In input mode the drift is the tempo difference over
// 20: 124 against 120 gives 0.2, and from 9.8 BPM apart it stays at 0.49. Between decks, the
// overlap flag takes precedence over the engine's measured drift.
float AppEngineDeck::beatDrift() const {
    if (appEngine_ && appEngine_->inputXSyncMode()) {
        const double input = appEngine_->getXSyncBpm();
        const double bpm = getBPM();
        if (input == 0.0 || bpm == 0.0)
            return -1.0f;
        return static_cast<float>(std::min(0.49, std::fabs(bpm - input) / 20.0));
    }
    if (syncOverlapStatus_)
        return 0.25f;
    if (hasFullAnalisys_ && appEngine_)
        return appEngine_->decksBeatDrift();
    return -1.0f;
}

// Each tap yields 60 / seconds since the previous one, so taps 0.5 s apart give 120. The first tap
// of a series only sets the time; the next three fill TapValues, and so the fourth tap is the
// first to produce a tempo. Until then CurrentBPM keeps the previous series' result.
void AppEngineDeck::adjustTapTempoTap() {
    TapTempoStruct& tap = tapTempo_->tap;
    const float prev = tap.CurrentBPM;
    const Instant now;
    const float bpm = 60.0f / (now - tap.LastTapUpdate);
    // Over a second since the last tap (or a clock gone back) starts a series.
    if (!(bpm >= 60.0f)) {
        tap.TapCount = 0;
        std::fill(tap.TapValues.begin(), tap.TapValues.end(), 0.0f);
    }
    if (tap.TapCount == 0) {
        tap.LastTapUpdate = now;
        tap.TapCount = 1;
        return;
    }
    if (tap.TapCount <= 3) {
        tap.TapValues[tap.TapCount - 1] = bpm;
        ++tap.TapCount;
    } else {
        // With three intervals held, the oldest drops out, making the tempo a moving average over
        // the last four taps.
        tap.TapValues[0] = tap.TapValues[1];
        tap.TapValues[1] = tap.TapValues[2];
        tap.TapValues[2] = bpm;
    }
    if (tap.TapCount == 4)
        tap.CurrentBPM = std::clamp((tap.TapValues[0] + tap.TapValues[1] + tap.TapValues[2]) / 3.0f, 60.0f, 240.0f);
    tap.LastTapUpdate = now;
    // An unchanged tempo sends nothing, which also covers the opening taps of a series.
    if (tap.CurrentBPM == prev)
        return;
    // The tap has two uses: correcting what the engine takes as the song's own tempo, or leaving
    // that alone and changing the deck's speed to match the taps.
    if (appEngine_ && appEngine_->tapCorrectBpm()) {
        if (auto* deck = dspDeck())
            deck->SetDetectedBPM(tap.CurrentBPM);
        propagatePitchChangeAdjustRange();
    } else {
        syncToBpm(tap.CurrentBPM);
    }
    dontSetWorkingBpmTouchedByUser_ = true;
}

float AppEngineDeck::tapTempoBpm() const { return tapTempo_->tap.CurrentBPM; }

// The factor accumulates in adjustFactor_ and is applied to the database tempo, not to the last
// corrected one. For a song at 120, starting from factor 1, ×2 gives 240, a second ×2 is held at
// 240, and ×0.5 returns to 120. Without a database tempo the factor stays untouched.
void AppEngineDeck::adjustBpmFactor(float factor) {
    const float bpm = databaseBpmForMediaItem(mediaItem_);
    if (bpm == 0.0f)
        return;
    adjustFactor_ = std::clamp(adjustFactor_ * factor, 0.5f, 2.0f);
    if (auto* deck = dspDeck())
        deck->SetDetectedBPM(bpm * adjustFactor_);
    propagatePitchChangeAdjustRange();
    dontSetWorkingBpmTouchedByUser_ = true;
}

// A non-zero amount stores the current pitch and starts the bend, which lowPriorityUiTime advances
// on each tick. Zero ends it and puts the stored pitch back.
void AppEngineDeck::adjustBpmAmount(float amount) {
    if (amount != 0.0f) {
        adjustContinuosBpmBefore_ = pitch_;
    } else {
        setPitch(adjustContinuosBpmBefore_);
        propagatePitchChangeAdjustRange();
    }
    adjustContinuosBpmValue_ = amount;
}

// Needs a tempo on both decks. Levels of 0 mean unknown and skip the volume step. With this song
// at -8 dB, the other at -12 dB and the other's volume at 0, this deck goes to 0 - 4 = -4 dB.
void AppEngineDeck::checkAutoLevelAndAutoBpm() {
    AppEngineDeck* other = otherDeck();
    if (!appEngine_ || !other || getBPM() == 0.0f || other->getBPM() == 0.0f)
        return;
    if (appEngine_->autoLevel()) {
        const float c = getDetectedLevelDB();
        const float d = other->getDetectedLevelDB();
        if (c != 0.0f && d != 0.0f && c - d != 0.0f) {
            // The louder song goes down so both sound alike at the other's fader.
            setVolumeDB(std::clamp(other->getVolumeDB() - (c - d), -12.0f, 12.0f));
            performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdateVolume);
        }
    }
    if (appEngine_->autoBPM())
        syncToOtherDeck();
}

// Zero or negative linear levels have no decibel value, so 0 is returned and read by the caller as
// unknown.
float AppEngineDeck::getDetectedLevelDB() const {
    const float level = songForMedia_ ? songForMedia_->level() : 0.0f;
    return level > 0.0f ? Orbel::Tessel::TK::Linear2dB(level) : 0.0f;
}
