#pragma once
// What the shell asks of its two screens: a top bar with the settings, help
// and information switches and one turntable per deck.

#include "model/services/MainControllerService.h"
#include "platform/ui/ViewController.h"

#include <memory>

class DeckView;
class UXSwitch;

namespace platform::ui {
class Control;
}

class DJScreenController : public platform::ui::ViewController, public ScreenService {
public:
    using ViewController::ViewController;

    // An inactive screen is hidden, so the GL view neither draws nor ticks it.
    virtual void setViewIsActive(bool active);
    bool viewIsActive() const { return active_; }
    virtual void displayLinkTime() {}
    virtual void lowPriorityUiTime() {}
    void updateDeckMediaForDeck(int deck) override;
    void updateDeckDigitalDeck() override;

    std::shared_ptr<UXSwitch> const& settingsButton() const { return settingsButton_; }
    std::shared_ptr<UXSwitch> const& helpButton() const { return helpButton_; }
    std::shared_ptr<UXSwitch> const& infoButton() const { return infoButton_; }
    std::shared_ptr<DeckView> const& deckViewA() const { return deckViewA_; }
    std::shared_ptr<DeckView> const& deckViewB() const { return deckViewB_; }
    void setSettingsButton(std::shared_ptr<UXSwitch> b) { settingsButton_ = std::move(b); }
    void setHelpButton(std::shared_ptr<UXSwitch> b) { helpButton_ = std::move(b); }
    void setInfoButton(std::shared_ptr<UXSwitch> b) { infoButton_ = std::move(b); }
    void setDeckViewA(std::shared_ptr<DeckView> d) { deckViewA_ = std::move(d); }
    void setDeckViewB(std::shared_ptr<DeckView> d) { deckViewB_ = std::move(d); }

    // The top bar's actions, on the registered main controller.
    void onSettings(platform::ui::Control&);
    void onHelp(platform::ui::Control&);
    void onInfo(platform::ui::Control&);

    void viewDidLoad() override;

private:
    bool active_ = false;
    std::shared_ptr<UXSwitch> settingsButton_, helpButton_, infoButton_;
    std::shared_ptr<DeckView> deckViewA_, deckViewB_;
};

// The screens' classes, outlets and actions for layout files.
void registerScreenLayoutClasses();
