// The sampler and effect panels over the deck area, and what the screen asks
// of them.
#include "screens/portrait/PortraitController.h"

#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "screens/effects/PortraitPanelEffect.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLSubview.h"

// Builds the sampler and effect panels on the deck's frame, shows one of them or neither by page,
// and passes them the shown deck and the screen's events. The sampler works with buttons from the
// screen's own layout, handed over as it is built. Its focus, set together with its visibility,
// decides through the query methods whether the knobs and labels elsewhere belong to a deck, a pad
// or a bank. The panels must exist before the first deck selection at set-up; calls made without
// them do nothing.
void PortraitController::attachPanelsOverDecks() {
    // Both panels take deck A's frame, so they cover a deck exactly. The constant stands in when
    // the layout has no deck view.
    auto const frame = deckAView_ ? deckAView_->frame() : kDeckViewFrame;
    samplerPanelController_ = std::make_shared<PortraitPanelSampler>();
    auto& sampler = *samplerPanelController_;
    // Hidden from the start; showPanels alone reveals it.
    sampler.view()->setHidden(true);
    sampler.view()->setFrame(frame);
    view()->addSubview(sampler.view());
    // These controls stay the screen's outlets as well: samplerRecordSwitchOn still reads the
    // record switch from here.
    samplerPanelController_->setSamplerBankSelect0(samplerBankSelect0_);
    samplerPanelController_->setSamplerBankSelect1(samplerBankSelect1_);
    samplerPanelController_->setSamplerBankSelect2(samplerBankSelect2_);
    samplerPanelController_->setSamplerBankSelect3(samplerBankSelect3_);
    samplerPanelController_->setSamplerUtilsBrowser(samplerUtilsBrowser_);
    samplerPanelController_->setSamplerUtilsEmpty(samplerUtilsEmpty_);
    samplerPanelController_->setSamplerUtilsLoop(samplerUtilsLoop_);
    samplerPanelController_->setSamplerUtilsRecord(samplerUtilsRecord_);
    // From here on the sampler can report bank and focus changes to the screen. The effect panel
    // gets its delegate only at the end of viewDidLoad.
    samplerPanelController_->setDelegate(this);

    effectPanelController_ = std::make_shared<PortraitPanelEffect>();
    effectPanelController_->view()->setHidden(true);
    effectPanelController_->view()->setFrame(frame);
    view()->addSubview(effectPanelController_->view());
}

void PortraitController::showPanels(int page) {
    if (effectPanelController_)
        effectPanelController_->view()->setHidden(page != 5);
    if (samplerPanelController_) {
        samplerPanelController_->view()->setHidden(page != 4);
        // The focus follows the page, so that leaving the sampler page gives the knobs back to the
        // deck.
        samplerPanelController_->setFocusOnSampler(page == 4);
    }
}

// The loaded test comes before view() is asked for, so that a mere question does not touch a view
// that is not there yet.
bool PortraitController::samplerPanelShown() const {
    return samplerPanelController_ && samplerPanelController_->isViewLoaded() &&
           !samplerPanelController_->view()->isHidden();
}

// This and bankFocus can never both be true, and both are false while the sampler is out of focus;
// then the knobs belong to the deck.
bool PortraitController::singlePadFocus() const {
    return samplerPanelController_ && samplerPanelController_->focusOnSampler() &&
           !samplerPanelController_->focusOnSamplerBanks();
}

bool PortraitController::bankFocus() const {
    return samplerPanelController_ && samplerPanelController_->focusOnSampler() &&
           samplerPanelController_->focusOnSamplerBanks();
}

// The 0 given without a panel cannot be told from a real pad index, so ask singlePadFocus first,
// as the knob refreshers do.
int PortraitController::focusedPad() const {
    return samplerPanelController_ ? samplerPanelController_->focusOnSampleIndex() : 0;
}

// The choice of deck is made again here, as track() gives a raw pointer and the panels take a
// shared one. Without an engine they are handed an empty pointer, which lets go of the old deck.
void PortraitController::setPanelsEngineTrack() {
    std::shared_ptr<AppEngineDeck> deck;
    if (engine_)
        deck = trackIndex_ == 1 ? engine_->trackB() : engine_->trackA();
    if (effectPanelController_)
        effectPanelController_->setEngineTrack(deck);
    if (samplerPanelController_)
        samplerPanelController_->setEngineTrack(deck);
}

// Brings the panel up to date at activation, since it may have missed changes while the screen was
// inactive.
void PortraitController::samplerPanelActivated() {
    if (!samplerPanelController_)
        return;
    samplerPanelController_->inputXSyncModeChanged();
    samplerPanelController_->updateButtonsTitlesAndStatus();
}

void PortraitController::samplerPanelMakeSureRecordingIsOff() {
    if (samplerPanelController_)
        samplerPanelController_->makeSureRecordingIsOff();
}

void PortraitController::samplerPanelInputXSyncModeChanged() {
    if (samplerPanelController_)
        samplerPanelController_->inputXSyncModeChanged();
}

void PortraitController::samplerPanelRecordingMetronome(bool on) {
    if (samplerPanelController_)
        samplerPanelController_->changeButtonStateForRecordingMetronome(on);
}

// A missing switch counts as off. displayLinkTime uses this to choose between the input and the
// output level.
bool PortraitController::samplerRecordSwitchOn() const { return samplerUtilsRecord_ && samplerUtilsRecord_->value() != 0; }

void PortraitController::effectPanelUpdatedXY() {
    if (effectPanelController_)
        effectPanelController_->updatedXY();
}
