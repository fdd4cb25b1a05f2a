#pragma once
// What a turntable tells its deck model.

class DeckPhisic;

class DeckPhisicDelegate {
public:
    virtual ~DeckPhisicDelegate() = default;
    // The finger touches (true) or leaves the record.
    virtual void deckIsTouching(bool touching) = 0;
    // The tone arm is lifted (true) or put down; sent by the deck view.
    virtual void deckArmUp(bool up) = 0;
    // The record's speed relative to its nominal speed, -10..10.
    virtual void deckSpeedChanged(float ratio) = 0;
    // The tone arm was dropped at this song position, 0..1.
    virtual void deckPositionChanged(float position) = 0;
    // The motor was switched off because the record ran past an end.
    virtual void deckWasStopped(DeckPhisic& sender) = 0;
};
