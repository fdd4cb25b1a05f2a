// The two ticks the mixer model drives; neither allocates.

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/physics/DeckPhisic.h"

void AppEngineDeck::displayLinkTime() {
  if (!engineDeck_) return;
  const double position = engineDeck_->GetPosition();
  if (deckPhisic_) deckPhisic_->setPositionFromEngine(static_cast<float>(position));
}

void AppEngineDeck::lowPriorityUiTime() {
  if (!engineDeck_) return;
  const double position = engineDeck_->GetPosition();
  if (delegate_) delegate_->onAppEngineDeckUpdatePosition(*this, position);
  reportRecordingMetronome();
}

void AppEngineDeck::preanalisysPause(bool pause) {
  if (!engineDeck_) return;
  if (pause)
    engineDeck_->Pause();
  else
    engineDeck_->Unpause();
}
