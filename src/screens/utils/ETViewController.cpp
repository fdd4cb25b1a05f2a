/*
 * Keeps the deck by weak reference and clears it on destruction through this class's own setter,
 * not an override.
 */
#include "screens/utils/ETViewController.h"

#include "model/deck/AppEngineDeck.h"

ETViewController::~ETViewController() { ETViewController::setEngineTrack(nullptr); }

void ETViewController::setEngineTrack(std::shared_ptr<AppEngineDeck> const& deck) { engineTrack_ = deck; }
