#pragma once
// The one GL surface under both screens: steps both turntables with the
// current time before it draws its controls.

#include "widgets/gl/UXGLView.h"

#include <functional>
#include <memory>

class DeckPhisic;

class GLViewForDeckPhisics : public UXGLView {
public:
    void updateScene() override;

    std::shared_ptr<DeckPhisic> const& deckPhisicA() const { return deckPhisicA_; }
    std::shared_ptr<DeckPhisic> const& deckPhisicB() const { return deckPhisicB_; }
    void setDeckPhisicA(std::shared_ptr<DeckPhisic> deck) { deckPhisicA_ = std::move(deck); }
    void setDeckPhisicB(std::shared_ptr<DeckPhisic> deck) { deckPhisicB_ = std::move(deck); }

    // Seconds since the platform's reference date; tests pin it.
    static double referenceDateNow();
    static void setTimeSourceForTesting(std::function<double()> source);

private:
    std::shared_ptr<DeckPhisic> deckPhisicA_;
    std::shared_ptr<DeckPhisic> deckPhisicB_;
};
