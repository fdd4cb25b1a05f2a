// The page area: which page shows for the shown deck and what the deck area
// shows beside it, the choosers built in code, the loop, cue, info and
// effect pages, the headphone popup and the buttons that open other screens.
#include "screens/portrait/PortraitController.h"

#include "foundation/timers/SimplifiedDelay.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/OutletNames.h"
#include "platform/ui/ScrollView.h"
#include "screens/effects/PortraitPanelEffect.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "screens/utils/CustomPageControl.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/styled/DJStyle.h"

#include <cstdio>

namespace {

using platform::ui::AffineTransform;
using platform::ui::Animation;
namespace Event = platform::ui::ControlEvent;

char const* const kPageNames[] = {"Eq", "Loop", "Cue", "Info", "Sampler", "FX"};

char const* const kEffectCaptions[PortraitController::kEffectCount] = {
    "LOW PASS", "BAND PASS", "HIGH PASS", "DELAY", "STUTTER", "PHAZER",
    "FLANGER",  "COMP",      "FUZZY",     "REVERB", "AUTO WAH", "CRUSH"};

struct LoopChoice {
    char const* caption;
    int loopIndex;
};
// Bars of four beats: the top row 1/2 to 4 bars, the bottom row 1/4 to 1/32 bar.
constexpr LoopChoice kLoopChoices[PortraitController::kLoopChoiceCount] = {
    {"1/2", 4}, {"1", 3}, {"2", 2}, {"4", 1}, {"1/4", 5}, {"1/8", 6}, {"1/16", 7}, {"1/32", 8}};

constexpr double kPopupSeconds = 0.25;
constexpr float kPopupShift = 80;

// An action of the screen on a control, holding the screen weakly.
template <class M>
void bindPageAction(PortraitController& self, platform::ui::Control& control, unsigned events, M member) {
    std::weak_ptr<platform::ui::Object> weak = self.weak_from_this();
    control.addTarget(
        weak,
        [weak, member](platform::ui::Control& sender) {
            if (auto s = std::dynamic_pointer_cast<PortraitController>(weak.lock()))
                ((*s).*member)(sender);
        },
        events);
}

}  // namespace

void PortraitController::attachFxChooser() {
    fxScrollContent_ = std::make_shared<platform::ui::View>(platform::ui::Rect{0, 0, 242, 156});
    std::vector<std::shared_ptr<UXRadioSingle>> family;
    for (int i = 0; i < kEffectCount; ++i) {
        auto b = std::make_shared<UXRadioSingle>(
            platform::ui::Rect{float((i % 3) * 80 - 2), float((i / 3) * 38), 86, 47});
        b->setTag(i);
        DJStyle::applyDJStyleImagesWithText(*b, kEffectCaptions[i]);
        bindPageAction(*this, *b, Event::ValueChanged, &PortraitController::selectEditingFx);
        fxScrollContent_->addSubview(b);
        platform::ui::outlets::record(*this, "effectSelect" + std::to_string(i), b);
        family.push_back(std::move(b));
    }
    UXRadioSingle::setFamily(family);
    effectSelect0_ = family.front();
}

void PortraitController::attachLoopsChooser() {
    loopChooserButtons_.clear();
    std::vector<std::shared_ptr<UXRadioSingle>> family;
    for (int i = 0; i < kLoopChoiceCount; ++i) {
        auto b = std::make_shared<DJRadioRolloverLatch>(
            platform::ui::Rect{float((i % 4) * 58 + 2), float((i / 4) * 44 + 6), 66, 48});
        b->setTag(kLoopChoices[i].loopIndex);
        DJStyle::applyDJStyleImagesWithTextForNumbers(*b, kLoopChoices[i].caption);
        bindPageAction(*this, *b, Event::TouchDown | Event::ValueChanged, &PortraitController::onLoopDown);
        if (loopMenuView_)
            loopMenuView_->addSubview(b);
        platform::ui::outlets::record(*this, "loopChooserButton" + std::to_string(i), b);
        loopChooserButtons_.push_back(b);
        family.push_back(std::move(b));
    }
    UXRadioSingle::setFamily(family);
}

void PortraitController::attachModeChooser() {
    for (auto const& v : {eqMenuView_, loopMenuView_, cueMenuView_, infoMenuView_, samplerMenuView_, fxMenuView_}) {
        if (!v)
            continue;
        if (modesContainerView_)
            modesContainerView_->addSubview(v);
        v->setFrame(v == fxMenuView_ ? platform::ui::Rect{0, 0, 242, 104} : platform::ui::Rect{0, 14, 242, 90});
    }
    if (fxScrollView_)
        fxScrollView_->setDelegate(std::static_pointer_cast<PortraitController>(shared_from_this()));
}

// --- loop page ---

void PortraitController::onLoopDown(Control& sender) {
    if (!engineTrack_)
        return;
    auto const* button = dynamic_cast<UXButton const*>(&sender);
    engineTrack_->setLoopIndex(!button || button->value() == 0 ? 0 : sender.tag());
    updateModeChooserLoopButton();
}

// --- effect page ---

void PortraitController::selectEditingFx(Control&) {
    if (!engineTrack_ || !effectSelect0_)
        return;
    int const tag = effectSelect0_->getFamilyTagOn();
    if (tag < 0)
        return;
    engineTrack_->setEffectSelected(tag);
    if (effectPanelController_)
        effectPanelController_->effectChanged();
}

void PortraitController::scrollViewWillBeginDragging(platform::ui::ScrollView&) {
    if (AppCenter::hasShared())
        AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(true);
}

void PortraitController::scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) {
    if (AppCenter::hasShared())
        AppCenter::shared().setOpenGLViewDisplaySlowFrameInterval(false);
    if (&scrollView == fxScrollView_.get())
        SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<PortraitController>(shared_from_this()),
                                                   &PortraitController::updateFxPageIndicators, 0.1);
}

void PortraitController::updateFxPageIndicators() {
    if (fxPage_ && fxScrollView_)
        fxPage_->setCurrentPage(fxScrollView_->contentOffset().y > 40 ? 1 : 0);
}

// --- cue page ---

void PortraitController::cueSelected(Control& sender) {
    int const i = sender.tag();
    if (!engineTrack_ || i < 0 || i > 3)
        return;
    if (!cueSet_ || cueSet_->value() == 0) {
        if (engineTrack_->isCueReady(i))
            engineTrack_->goToCuePosition(i);
        else
            engineTrack_->storeCuePosition(i);
    } else {
        engineTrack_->resetCue(i);
        bool any = false;
        for (int c = 0; c < 4; ++c)
            any = any || engineTrack_->isCueReady(c);
        if (!any)
            cueSet_->setValue(0);
    }
    refreshCuesStatus();
}

void PortraitController::refreshCuesStatus() {
    UXButton* buttons[] = {cueSelect0_.get(), cueSelect1_.get(), cueSelect2_.get(), cueSelect3_.get()};
    for (int i = 0; i < 4; ++i) {
        if (!buttons[i])
            continue;
        bool const ready = engineTrack_ && engineTrack_->isCueReady(i);
        char name[32];
        std::snprintf(name, sizeof name, ready ? "Vert_Buts_Cue%dDimmed" : "Vert_Buts_Cue%dOff", i + 1);
        buttons[i]->setImage(platform::ui::Image::named(name), platform::ui::ControlState::Normal);
    }
}

// --- headphone popup ---

void PortraitController::onDeckHeadphonesHold() {
    if (!hpPopupView_ || !samplerPanelShown() || !engine_ || engine_->outputMode() != 2)
        return;
    auto& popup = *hpPopupView_;
    popup.setHidden(false);
    popup.setAlpha(1);
    popup.setTransform(AffineTransform::translation(-kPopupShift, 0));
    Animation::beginAnimations("hpPopupShow");
    Animation::setAnimationDuration(kPopupSeconds);
    popup.setTransform(AffineTransform::identity());
    Animation::commitAnimations();
}

void PortraitController::onHpPopupClose(Control&) {
    if (!hpPopupView_)
        return;
    std::weak_ptr<platform::ui::Object> weak = weak_from_this();
    hpPopupView_->setTransform(AffineTransform::identity());
    Animation::beginAnimations("hpPopupHide");
    Animation::setAnimationDuration(kPopupSeconds);
    Animation::setAnimationDidStop([weak](std::string const&, bool) {
        if (auto s = std::dynamic_pointer_cast<PortraitController>(weak.lock()))
            s->onHpPopupEndAnimationHide();
    });
    hpPopupView_->setTransform(AffineTransform::translation(-kPopupShift, 0));
    Animation::commitAnimations();
}

void PortraitController::onHpPopupEndAnimationHide() {
    if (!hpPopupView_)
        return;
    hpPopupView_->setHidden(true);
    hpPopupView_->setAlpha(1);
    hpPopupView_->setTransform(AffineTransform::identity());
}

void PortraitController::onHpPopupButton(Control&) {
    if (!hpPopupView_)
        return;
    std::weak_ptr<platform::ui::Object> weak = weak_from_this();
    hpPopupView_->setTransform(AffineTransform::identity());
    hpPopupView_->setAlpha(1);
    Animation::beginAnimations("hpPopupButton");
    Animation::setAnimationDuration(kPopupSeconds);
    Animation::setAnimationDidStop([weak](std::string const&, bool) {
        if (auto s = std::dynamic_pointer_cast<PortraitController>(weak.lock()))
            s->onHpPopupEndAnimationButton();
    });
    hpPopupView_->setTransform(AffineTransform::translation(0, -kPopupShift));
    hpPopupView_->setAlpha(0);
    Animation::commitAnimations();
}

void PortraitController::onHpPopupEndAnimationButton() {
    onHpPopupEndAnimationHide();
    if (engine_)
        engine_->setHpPadsDeck(engine_->hpPadsDeck() == 0 ? 1 : 0);
    deckHeadphonesImagesUpdate();
}

// --- other screens ---

void PortraitController::onShowMusicLibrary(Control&) {
    if (engineTrack_)
        engineTrack_->showMediaPicker();
}

void PortraitController::onModeChooser(Control& sender) {
    pendingPage_ = sender.tag();
    SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<PortraitController>(shared_from_this()),
                                               &PortraitController::delayedModeChooser, 0.1);
}

void PortraitController::delayedModeChooser() {
    setPageIndex(pendingPage_);
    applyPageAndViews();
    switchModeSubpanel();
}

void PortraitController::onModeClose(Control&) {
    SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<PortraitController>(shared_from_this()),
                                               &PortraitController::delayedModeClose, 0.2);
}

void PortraitController::delayedModeClose() {
    setPageIndex(-1);
    applyPageAndViews();
    switchModeSubpanel();
}

void PortraitController::applyPageAndViews() {
    int const p = pageIndex();
    // 1.
    if (chooserFrame_)
        chooserFrame_->setImage(p >= 0 && p <= 5
                                    ? platform::ui::Image::named(std::string("Vert_") + kPageNames[p] + "Group")
                                    : nullptr);
    // 2.
    bool const panelPage = p == 4 || p == 5;
    if (deckAView_)
        deckAView_->setHidden(panelPage || trackIndex_ != 0);
    if (deckBView_)
        deckBView_->setHidden(panelPage || trackIndex_ != 1);
    // 3.
    showPanels(p);
    if (adjustButtonOpener_)
        adjustButtonOpener_->setEnabled(p != 4);
    if (bottom1View_)
        bottom1View_->setHidden(false);
    // 4.
    if (trackWaveformViewController_)
        trackWaveformViewController_->setFocusOnLoop(p == 1);
    // 5.
    deckHeadphonesImagesUpdate();
    updateVolumeKnob();
    updatePitchKnob();
    updatePitchLabel();
    updatePitchBpmLabel();
}

void PortraitController::switchModeSubpanel() {
    int const p = pageIndex();
    platform::ui::View* menus[] = {eqMenuView_.get(),   loopMenuView_.get(),    cueMenuView_.get(),
                                   infoMenuView_.get(), samplerMenuView_.get(), fxMenuView_.get()};
    for (int i = 0; i < 6; ++i)
        if (menus[i])
            menus[i]->setHidden(i != p);
    bool const chooser = p == -1;
    if (modeChooserView_)
        modeChooserView_->setAlpha(chooser ? 1 : 0);
    if (modesContainerView_)
        modesContainerView_->setAlpha(chooser ? 0 : 1);
    if (modeCloseButton_)
        modeCloseButton_->setHidden(chooser);
    if (p == 4 && adjustSubView_ && !adjustSubView_->isHidden())
        onAdjustSubviewToggle();
}

void PortraitController::enableDocumentViews() {
    bool const can = engineTrack_ && engineTrack_->canPlay();
    for (auto const& v : {eqMenuView_, fxMenuView_, cueMenuView_, loopMenuView_})
        if (v)
            v->setUserInteractionEnabled(can);
}

void PortraitController::updateMediaInfo() {
    if (!engineTrack_)
        return;
    if (infoAlbumArt_)
        infoAlbumArt_->setImage(engineTrack_->mediaImage().as<platform::ui::Image>());
    if (infoAlbumText_)
        infoAlbumText_->setText(engineTrack_->mediaText().empty() ? "No song loaded" : engineTrack_->mediaText());
}

void PortraitController::updateEffectLatchDisplay() {
    if (fxActiveLight_ && engineTrack_)
        fxActiveLight_->setHidden(!(engineTrack_->effectLatchOn() && engineTrack_->effectEnabled()));
}

void PortraitController::updateModeChooserLoopButton() {
    if (loopActiveLight_ && engineTrack_)
        loopActiveLight_->setHidden(engineTrack_->loopIndex() == 0);
}

void PortraitController::updateLoopButtons() {
    if (!loopChooserButtons_.empty() && engineTrack_)
        loopChooserButtons_.front()->setOnFamilyTag(engineTrack_->loopIndex());
}
