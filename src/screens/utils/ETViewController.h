#pragma once
// A view controller that acts on one deck: the base of the deck panels and of
// the landscape strip menus. The deck is not owned.

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class AppEngineDeck;

class ETViewController : public platform::ui::ViewController {
public:
    using ViewController::ViewController;
    ~ETViewController() override;

    // Null once the deck is gone or before one is set.
    std::shared_ptr<AppEngineDeck> engineTrack() const { return engineTrack_.lock(); }
    virtual void setEngineTrack(std::shared_ptr<AppEngineDeck> const& deck);

private:
    std::weak_ptr<AppEngineDeck> engineTrack_;
};
