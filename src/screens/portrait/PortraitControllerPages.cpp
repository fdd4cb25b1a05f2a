// The page area: which page shows for the shown deck and what the deck area
// shows beside it. The choosers built in code, the loop, cue, info and
// effect pages' own controls and the headphone popup come with the pages'
// own work; their operations here keep the page area as the set-up leaves it.
#include "screens/portrait/PortraitController.h"

#include "foundation/timers/SimplifiedDelay.h"
#include "model/deck/AppEngineDeck.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLSubview.h"

namespace {

// The order is the page number, 0 to 5, and must match the menus in switchModeSubpanel. The code
// tests 1, 4 and 5 by number for the loop, sampler and effect pages.
char const* const kPageNames[] = {"Eq", "Loop", "Cue", "Info", "Sampler", "FX"};

}  // namespace

void PortraitController::attachFxChooser() {}
void PortraitController::attachLoopsChooser() {}
void PortraitController::attachModeChooser() {}
void PortraitController::refreshCuesStatus() {}
void PortraitController::onDeckHeadphonesHold() {}

// The page is kept in a member because the delayed call takes no argument. A second tap before the
// delay is over overwrites it, so the last tap wins.
void PortraitController::onModeChooser(Control& sender) {
    pendingPage_ = sender.tag();
    SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<PortraitController>(shared_from_this()),
                                               &PortraitController::delayedModeChooser, 0.1);
}

// The index is set first, as both calls after it read it back through pageIndex().
void PortraitController::delayedModeChooser() {
    setPageIndex(pendingPage_);
    applyPageAndViews();
    switchModeSubpanel();
}

// Closing goes through a delay as opening does, but needs no pending page: the target is always
// -1, the chooser.
void PortraitController::onModeClose(Control&) {
    SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<PortraitController>(shared_from_this()),
                                               &PortraitController::delayedModeClose, 0.2);
}

void PortraitController::delayedModeClose() {
    setPageIndex(-1);
    applyPageAndViews();
    switchModeSubpanel();
}

// Can be called at any time after set-up, since it works everything out from the page and the
// shown deck. Both a page change and a deck switch go through it.
void PortraitController::applyPageAndViews() {
    // Only 0 to 5 may index the names: page 1 gives "Vert_LoopGroup", while the chooser's -1 gives
    // no image.
    int const p = pageIndex();
    // 1.
    if (chooserFrame_)
        chooserFrame_->setImage(p >= 0 && p <= 5
                                    ? platform::ui::Image::named(std::string("Vert_") + kPageNames[p] + "Group")
                                    : nullptr);
    // 2.
    bool const panelPage = p == 4 || p == 5;
    // The sampler and effect panels lie on the same frame as the deck views, so both decks are
    // hidden under them. Otherwise only the shown deck's view is seen.
    if (deckAView_)
        deckAView_->setHidden(panelPage || trackIndex_ != 0);
    if (deckBView_)
        deckBView_->setHidden(panelPage || trackIndex_ != 1);
    // 3.
    showPanels(p);
    // The adjust view cannot be opened on the sampler page; switchModeSubpanel closes one that is
    // already open.
    if (adjustButtonOpener_)
        adjustButtonOpener_->setEnabled(p != 4);
    if (bottom1View_)
        bottom1View_->setHidden(false);
    // 4.
    if (trackWaveformViewController_)
        trackWaveformViewController_->setFocusOnLoop(p == 1);
    // 5.
    deckHeadphonesImagesUpdate();
    // These come after showPanels, which changes the sampler's focus, and that focus decides what
    // the knobs and labels show.
    updateVolumeKnob();
    updatePitchKnob();
    updatePitchLabel();
    updatePitchBpmLabel();
}

void PortraitController::switchModeSubpanel() {
    int const p = pageIndex();
    // Same order as kPageNames, so that the loop index can be compared with the page. Page -1
    // matches none and hides all six.
    platform::ui::View* menus[] = {eqMenuView_.get(),   loopMenuView_.get(),    cueMenuView_.get(),
                                   infoMenuView_.get(), samplerMenuView_.get(), fxMenuView_.get()};
    for (int i = 0; i < 6; ++i)
        if (menus[i])
            menus[i]->setHidden(i != p);
    bool const chooser = p == -1;
    // The chooser and the modes container share one frame from set-up, so exactly one of them is
    // opaque.
    if (modeChooserView_)
        modeChooserView_->setAlpha(chooser ? 1 : 0);
    if (modesContainerView_)
        modesContainerView_->setAlpha(chooser ? 0 : 1);
    if (modeCloseButton_)
        modeCloseButton_->setHidden(chooser);
    // The call is a toggle, so it is made only when the view is open; otherwise it would open it.
    if (p == 4 && adjustSubView_ && !adjustSubView_->isHidden())
        onAdjustSubviewToggle();
}

void PortraitController::enableDocumentViews() {
    bool const can = engineTrack_ && engineTrack_->canPlay();
    // The info and sampler menus are left out, so they can be used with no song loaded.
    for (auto const& v : {eqMenuView_, fxMenuView_, cueMenuView_, loopMenuView_})
        if (v)
            v->setUserInteractionEnabled(can);
}

void PortraitController::updateMediaInfo() {
    if (!engineTrack_)
        return;
    if (infoAlbumArt_)
        infoAlbumArt_->setImage(engineTrack_->mediaImage().as<platform::ui::Image>());
    // An empty text stands for an empty deck and is replaced by a fixed line.
    if (infoAlbumText_)
        infoAlbumText_->setText(engineTrack_->mediaText().empty() ? "No song loaded" : engineTrack_->mediaText());
}

// The light needs both: a latched effect that is not enabled stays dark.
void PortraitController::updateEffectLatchDisplay() {
    if (fxActiveLight_ && engineTrack_)
        fxActiveLight_->setHidden(!(engineTrack_->effectLatchOn() && engineTrack_->effectEnabled()));
}

void PortraitController::updateModeChooserLoopButton() {
    if (loopActiveLight_ && engineTrack_)
        loopActiveLight_->setHidden(engineTrack_->loopIndex() == 0);
}

// The whole family is set through its first button, with the deck's loop index as the tag to turn
// on.
void PortraitController::updateLoopButtons() {
    if (!loopChooserButtons_.empty() && engineTrack_)
        loopChooserButtons_.front()->setOnFamilyTag(engineTrack_->loopIndex());
}
