#pragma once
// A deck model stand-in that keeps what its turntable told it.

#include <string>
#include <vector>

#include "model/physics/DeckPhisic.h"
#include "model/support/CallLog.h"

namespace model_test {

class RecordingPhisicDelegate : public DeckPhisicDelegate {
public:
    explicit RecordingPhisicDelegate(CallLog& log) : log_(log) {}
    void deckIsTouching(bool touching) override { log_.add(std::string("deckIsTouching ") + (touching ? "1" : "0")); }
    void deckArmUp(bool up) override { log_.add(std::string("deckArmUp ") + (up ? "1" : "0")); }
    void deckSpeedChanged(float ratio) override { speeds.push_back(ratio); }
    void deckPositionChanged(float position) override { positions.push_back(position); }
    void deckWasStopped(DeckPhisic&) override { log_.add("deckWasStopped"); }

    // Every speed ratio sent, in order, and every seek.
    std::vector<float> speeds;
    std::vector<float> positions;

private:
    CallLog& log_;
};

}  // namespace model_test
