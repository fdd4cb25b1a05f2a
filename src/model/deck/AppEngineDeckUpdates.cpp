// The two ticks the mixer model drives; neither allocates.

#include <algorithm>

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/deck/AutoMix.h"
#include "model/physics/DeckPhisic.h"

void AppEngineDeck::displayLinkTime() {
    if (!engineDeck_)
        return;
    const double position = engineDeck_->GetPosition();
    if (deckPhisic_)
        deckPhisic_->setPositionFromEngine(static_cast<float>(position));
    if (loopIsActive_) {
        // A position below the previous frame's is taken as the loop jumping back: after 0.42 and
        // 0.43, a reading of 0.40 returns the platter to the angle stored by setLoopIndex, which
        // also seeds the first comparison.
        if (position < lastPosForLoopCheck_) {
            performDelegate(&AppEngineDeckDelegate::onAppEngineDeckPositionOnStartLoop);
            if (deckPhisic_)
                deckPhisic_->setDegrees(static_cast<float>(degreesForLoopBegin_));
        }
        lastPosForLoopCheck_ = position;
    }
}

void AppEngineDeck::lowPriorityUiTime() {
    if (!engineDeck_)
        return;
    const double position = engineDeck_->GetPosition();
    if (delegate_)
        delegate_->onAppEngineDeckUpdatePosition(*this, position);
    if (autoMix_)
        autoMix_->deckPosition(*this, position);
    reportRecordingMetronome();
    // Once per arrival at the end: it arms again only below it.
    if (position >= 1.0) {
        if (!endTrackTrigger_) {
            endTrackTrigger_ = true;
            processEndOfSong();
        }
    } else {
        endTrackTrigger_ = false;
    }
    if (adjustContinuosBpmValue_ != 0.0f) {
        // The bend adds a hundredth of the amount per tick: 0.5 moves the pitch by 0.005.
        setPitch(std::clamp(pitch_ + adjustContinuosBpmValue_ / 100.0f, 0.0f, 2.0f));
        // The range is left alone while bending, so the slider's scale holds still;
        // adjustBpmAmount(0) readjusts it on release.
        propagatePitchChange();
    }
}

// Passes each call straight on; nested pauses are not counted here.
void AppEngineDeck::preanalisysPause(bool pause) {
    if (!engineDeck_)
        return;
    if (pause)
        engineDeck_->Pause();
    else
        engineDeck_->Unpause();
}
