// Beat loops: the engine deck makes them, the deck model remembers where
// the platter stood when the loop began so the drawn record repeats with it.

#include <algorithm>

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/physics/DeckPhisic.h"
#include "pymo/ScopedLock.h"

void AppEngineDeck::setLoopIndex(int index) {
    loopIndex_ = index;
    if (canPlay_ && engineDeck_) {
        Pymo::ScopedLock lock(&engineDeck_->mpEngine->mLock);
        engineDeck_->MakeLoop(index, &loopFrom_, &loopTo_, &loopLongestEnd_);
    }
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckUpdateLoop);
    // A new length for a running loop keeps the first start.
    if (index != 0 && !loopIsActive_) {
        degreesForLoopBegin_ = deckPhisic_ ? deckPhisic_->getDegrees() : 0.0;
        lastPosForLoopCheck_ = engineDeck_ ? engineDeck_->GetPosition() : 0.0;
    }
    loopIsActive_ = index != 0;
}

void AppEngineDeck::trackPositionChanged(double position) {
    if (engineDeck_)
        engineDeck_->SetPosition(position >= 0.0 ? std::min(position, 1.0) : 0.0);
}

double AppEngineDeck::getDurationSeconds() const { return engineDeck_ ? engineDeck_->GetDurationSeconds() : 0.0; }
