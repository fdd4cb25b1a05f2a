/*
 * Takes the clock once per scene update and hands that one value to both decks before the base
 * class updates, so neither deck runs ahead of the other.
 */
#include "screens/deck/GLViewForDeckPhisics.h"

#include "model/physics/DeckPhisic.h"

#include <chrono>

namespace {
std::function<double()>& timeSource() {
    // Built on first use, whatever the order of static initialisation; while empty, the system
    // clock is read.
    static std::function<double()> source;
    return source;
}
// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr double kReferenceDate = 978307200.0;
}  // namespace

double GLViewForDeckPhisics::referenceDateNow() {
    if (timeSource())
        return timeSource()();
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() - kReferenceDate;
}

void GLViewForDeckPhisics::setTimeSourceForTesting(std::function<double()> source) { timeSource() = std::move(source); }

void GLViewForDeckPhisics::updateScene() {
    double t = referenceDateNow();
    if (deckPhisicA_)
        deckPhisicA_->processWithTime(t);
    if (deckPhisicB_)
        deckPhisicB_->processWithTime(t);
    UXGLView::updateScene();
}
