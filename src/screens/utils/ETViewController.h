#pragma once
// A view controller that acts on one deck model, which it does not own.

#include "platform/ui/ViewController.h"

class AppEngineDeck;

class ETViewController : public platform::ui::ViewController {
public:
    using ViewController::ViewController;

    AppEngineDeck* engineTrack() const { return engineTrack_; }
    virtual void setEngineTrack(AppEngineDeck* track) { engineTrack_ = track; }

private:
    AppEngineDeck* engineTrack_ = nullptr;
};
