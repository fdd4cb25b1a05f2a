/*
 * Ties a screen's two turntables to the deck state in AppCenter and passes top bar presses on to
 * the main controller. Loading binds each deck view to its physics object and then applies the
 * digital look; later model changes come in through the two update methods. Deck views are checked
 * for null before use, so a screen may have one, both or neither.
 */
#include "screens/shell/DJScreenController.h"

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "screens/deck/DeckView.h"
#include "screens/portrait/PortraitController.h"
#include "screens/shell/AppMainController.h"
#include "widgets/buttons/UXSwitches.h"

void DJScreenController::viewDidLoad() {
    auto& center = AppCenter::shared();
    if (deckViewA_)
        deckViewA_->setDeckPhisic(center.deckPhisicA());
    if (deckViewB_)
        deckViewB_->setDeckPhisic(center.deckPhisicB());
    updateDeckDigitalDeck();
}

void DJScreenController::setViewIsActive(bool active) {
    // Flag and visibility change together, so an override should still call this version. Until
    // the first call the flag is false but the view's hidden state is untouched.
    active_ = active;
    view()->setHidden(!active);
}

void DJScreenController::updateDeckMediaForDeck(int deck) {
    auto& center = AppCenter::shared();
    // Deck 0 means A and every other number means B. With no view, engine or track the method
    // returns early, leaving the artwork already on show.
    auto const& view = deck == 0 ? deckViewA_ : deckViewB_;
    if (!view || !center.engine())
        return;
    auto const& track = deck == 0 ? center.engine()->trackA() : center.engine()->trackB();
    if (!track)
        return;
    view->setFullArtwork(center.fullAlbumArtworkMode() != 0);
    view->setTextureArtwork(track->textureArtwork().as<UXGLTexture>());
}

void DJScreenController::updateDeckDigitalDeck() {
    // With no shared center yet, the deck views keep their present look.
    if (!AppCenter::hasShared())
        return;
    bool digital = AppCenter::shared().digitalDeckMode() != 0;
    for (auto const& d : {deckViewA_, deckViewB_})
        if (d)
            d->setHasDigitalAspect(digital);
}

void DJScreenController::onSettings(platform::ui::Control&) {
    // The cast gives null when no main controller is registered or it is of another class, and the
    // press is then ignored.
    if (auto* main = dynamic_cast<AppMainController*>(AppCenter::mainController()))
        main->toggleSettingsPanel();
}

void DJScreenController::onHelp(platform::ui::Control&) {
    if (auto* main = dynamic_cast<AppMainController*>(AppCenter::mainController()))
        main->openHelpPanel();
}

void DJScreenController::onInfo(platform::ui::Control&) {
    if (auto* main = dynamic_cast<AppMainController*>(AppCenter::mainController()))
        main->openInfoPanel();
}

void registerScreenLayoutClasses() {
    using platform::ui::LayoutRegistry;
    PortraitController::registerLayoutClasses();
    // The strings are the keys layout files refer to, so renaming one means changing the layouts
    // too.
    LayoutRegistry::registerOutlet("settingsButton", &DJScreenController::setSettingsButton);
    LayoutRegistry::registerOutlet("helpButton", &DJScreenController::setHelpButton);
    LayoutRegistry::registerOutlet("infoButton", &DJScreenController::setInfoButton);
    LayoutRegistry::registerOutlet("deckViewA", &DJScreenController::setDeckViewA);
    LayoutRegistry::registerOutlet("deckViewB", &DJScreenController::setDeckViewB);
    LayoutRegistry::registerAction("onSettings", &DJScreenController::onSettings);
    LayoutRegistry::registerAction("onHelp", &DJScreenController::onHelp);
    LayoutRegistry::registerAction("onInfo", &DJScreenController::onInfo);
}
