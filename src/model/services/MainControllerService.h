#pragma once
// The main controller and its two screens, as the model calls them. The main
// controller registers with the application centre after start-up; until then
// the model has none to call.

class ScreenService {
public:
    virtual ~ScreenService() = default;
    // Redraw the artwork and text of deck 0 (A) or 1 (B).
    virtual void updateDeckMediaForDeck(int deck) = 0;
    // Redraw both turntables in the vinyl or digital look.
    virtual void updateDeckDigitalDeck() = 0;
};

class MainControllerService {
public:
    virtual ~MainControllerService() = default;
    // Refreshes per drawn frame; a display link started later takes it too.
    virtual void setDisplayLinkInterval(int n) = 0;
    // Both do nothing when the display link already runs, or does not.
    virtual void startDisplayLinkAnimation() = 0;
    virtual void stopDisplayLinkAnimation() = 0;
    virtual ScreenService* landscapeController() = 0;
    virtual ScreenService* portraitController() = 0;
};
