/*
 * Periodic work of the mixer model, plus small queries and switches that act on both decks. The
 * display tick advances the decks and then feeds the meters, while the low priority tick watches
 * the external sync signal and tells the decks when its state changes. Values shared with the
 * audio engine for sync are read as relaxed atomics. Most methods use both decks unchecked, so the
 * decks must exist first.
 */
#include <cmath>

#include "audio/engine/DspEngine.h"
#include "model/engine/AppEngine.h"

namespace {

// The meters show the cube root of the linear peak.
float meterOf(float level) { return std::pow(level, 0.33333334f); }

}  // namespace

void AppEngine::displayLinkTime() {
    trackA_->displayLinkTime();
    trackB_->displayLinkTime();
    if (!metersDelegate_)
        return;
    metersDelegate_->onAppEngineMetersUpdatedMicLevelOutLevelHpLevel(masterInMeter(), masterOutMeter(),
                                                                     meterOf(dspEngine_->mMixer.GetHeadphonesLevel()));
}

float AppEngine::masterInMeter() const { return meterOf(dspEngine_->mInputLevel.GetPeak()); }

float AppEngine::masterOutMeter() const { return meterOf(dspEngine_->mMixer.GetMainLevel()); }

void AppEngine::lowPriorityUiTime() {
    dspEngine_->LowPriorityUiTime();
    trackA_->lowPriorityUiTime();
    trackB_->lowPriorityUiTime();

    if (!dspEngine_->mInputXSyncMode.load(std::memory_order_relaxed))
        return;
    const bool present = dspEngine_->mInputSignalPresent.load(std::memory_order_relaxed);
    const float tempo = dspEngine_->mInputBpm.load(std::memory_order_relaxed);
    // With a signal present, a tempo of 0 means it is still being worked out and any other tempo
    // counts as valid. Without a signal both flags are false, whatever tempo was left behind.
    const bool valid = present && tempo != 0.0f;
    const bool calculating = present && tempo == 0.0f;
    if (valid == detectedValidXSync_ && calculating == calculatingXSync_)
        return;
    // Both flags are stored before the decks are told, so a deck that asks during the call sees
    // the new state.
    detectedValidXSync_ = valid;
    calculatingXSync_ = calculating;
    trackA_->validXSyncDetectedChanged();
    trackB_->validXSyncDetectedChanged();
}

float AppEngine::getXSyncBpm() const {
    return inputXSyncMode_ != 0 ? dspEngine_->mInputBpm.load(std::memory_order_relaxed) : 0.0f;
}

// The -1 marks drift as unavailable.
float AppEngine::decksBeatDrift() const { return driftUpdateEnabled_ ? dspEngine_->mMixer.GetDecksBeatDrift() : -1.0f; }

// Drift is measured only with external sync off and both decks meeting their conditions; call this
// again when any of these change.
void AppEngine::updateXSyncDriftUpdateConditions() {
    driftUpdateEnabled_ = false;
    if (inputXSyncMode_ == 0 && trackA_->conditionsForDrift() && trackB_->conditionsForDrift())
        driftUpdateEnabled_ = true;
}

// Pauses nest, and each true needs one matching false. After two pauses, the first release leaves
// the count at 1 and the decks paused; the second brings it to 0 and resumes them.
void AppEngine::preanalisysPause(bool pause) {
    if (pause) {
        if (nestedPreanalisysPause_ == 0) {
            trackA_->preanalisysPause(true);
            trackB_->preanalisysPause(true);
        }
        ++nestedPreanalisysPause_;
        return;
    }
    if (--nestedPreanalisysPause_ == 0) {
        trackA_->preanalisysPause(false);
        trackB_->preanalisysPause(false);
    }
}

void AppEngine::clearAndStopDecks() {
    trackA_->setFrictionOn(false);
    trackB_->setFrictionOn(false);
    trackA_->clear();
    trackB_->clear();
}
