#pragma once
// The automatic mix as the decks see it: each deck reports its play position
// every 0.1 s to the one it is given (not owned). Nothing makes one yet, so
// the decks' reports go nowhere.

class AppEngineDeck;

class AutoMix {
 public:
  virtual ~AutoMix() = default;
  // Position 0..1 of the deck's song.
  virtual void deckPosition(AppEngineDeck& deck, double position) = 0;
};
