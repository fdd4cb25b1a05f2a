// The track's eight modes: which strip menu opens above the strip-menu
// switch, which panel covers the turntable, which deck controls show, and
// what the headphone button and its popup do.
#include "screens/landscape/LandscapeTrack.h"

#include "foundation/timers/SimplifiedDelay.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/deck/DeckView.h"
#include "screens/effects/LandscapePanelEffect.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLSwitch.h"
#include "screens/landscape/LandscapeMenuCue.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeMenuWave.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "widgets/buttons/UXSwitches.h"

namespace {
// Indexed by mode, in the same order as kModeShowsDeck and the cases of menuOfMode(), so a change
// of order has to be made in all three. The names are also parts of image names: mode 4 gives
// "Horiz_Buts_LoopOff" and "Horiz_Buts_LoopOn".
char const* const kModeNames[8] = {"EQ", "Info", "Pads", "FX", "Loop", "Cue", "BPM", "Wave"};
// The deck's own controls show in these modes; Pads and FX cover the turntable.
constexpr bool kModeShowsDeck[8] = {true, true, false, false, true, true, true, true};
// These must stay the positions of "Pads" and "FX" above, which are also the two false entries of
// kModeShowsDeck.
constexpr int kPadsMode = 2, kFxMode = 3;

void showView(platform::ui::View* v, bool shown) {
    if (v)
        v->setHidden(!shown);
}
}  // namespace

// Gives null for a mode outside 0 to 7 and also for a menu that could not be created, so callers
// test the result.
LandscapeTrack::MenuPtr LandscapeTrack::menuOfMode(int mode) const {
    switch (mode) {
    case 0: return eqMenuController_;
    case 1: return infoMenuController_;
    case 2: return samplerMenuController_;
    case 3: return fxMenuController_;
    case 4: return loopMenuController_;
    case 5: return cueMenuController_;
    case 6: return pitchMenuController_;
    case 7: return waveMenuController_;
    default: return nullptr;
    }
}

// A mode out of range counts as showing the deck. The range tests come first because they guard
// the table access.
bool LandscapeTrack::modeShowsDeck() const {
    return currentMode_ < 0 || currentMode_ > 7 || kModeShowsDeck[currentMode_];
}

// Applies currentMode_ to the switch's pictures, the deck controls and the two covering panels, so
// it has to run after each change of the mode. The strip menus are left to
// applyModeStripVisibility(). Without the strip-menu switch nothing here changes, not even the
// panels.
void LandscapeTrack::updateSubModeButton() {
    if (!subModeSelectButton_ || currentMode_ < 0 || currentMode_ > 7)
        return;
    std::string const name = kModeNames[currentMode_];
    subModeSelectButton_->setImage(platform::ui::Image::named("Horiz_Buts_" + name + "Off"),
                                   platform::ui::ControlState::Normal);
    subModeSelectButton_->setImage(platform::ui::Image::named("Horiz_Buts_" + name + "On"),
                                   platform::ui::ControlState::Highlighted);

    bool const deckShown = modeShowsDeck();
    // A motor switch over a digital deck would contradict that look.
    bool const digital = AppCenter::hasShared() && AppCenter::shared().digitalDeckMode() != 0;
    showView(motorButton_.get(), deckShown && !digital);
    showView(songBrowserButton_.get(), deckShown);
    showView(deck_.get(), deckShown);
    showView(deckImage_.get(), deckShown);
    showView(bpmUnitLabel_.get(), deckShown);
    showView(bpmLabel_.get(), deckShown);
    if (effectPanelController_)
        effectPanelController_->view()->setHidden(currentMode_ != kFxMode);
    if (samplerPanelController_) {
        samplerPanelController_->view()->setHidden(currentMode_ != kPadsMode);
        // Set on every pass, so the sampler also loses the focus when the track leaves Pads.
        samplerPanelController_->setFocusOnSampler(currentMode_ == kPadsMode);
    }
}

// The switch's value is the only record of whether the strip is open. At most one menu shows: with
// the switch on and mode 5 it is the cue menu, and with the switch off all are hidden. Set the
// mode and the switch before calling this.
void LandscapeTrack::applyModeStripVisibility() {
    bool const open = subModeSelectButton_ && subModeSelectButton_->value() != 0;
    for (int mode = 0; mode < 8; ++mode)
        if (auto menu = menuOfMode(mode))
            menu->view()->setHidden(!(open && mode == currentMode_));
    ableSyncButtons();
    updateVolumeKnob();
    updatePitchKnob();
    deckHeadphonesImagesUpdate();
}

void LandscapeTrack::updateChooserMenuVisibility() {
    if (chooserPanelController_)
        chooserPanelController_->view()->setHidden(!chooserButton_ || chooserButton_->value() == 0);
}

// The chooser and the strip menu exclude each other, so using the chooser's switch turns the
// strip-menu switch off. onSubModeSelect() does the reverse.
void LandscapeTrack::onToggleChooser(platform::ui::Control&) {
    if (subModeSelectButton_ && subModeSelectButton_->value() != 0)
        subModeSelectButton_->setValue(0);
    updateChooserMenuVisibility();
    updateSubModeButton();
    applyModeStripVisibility();
}

void LandscapeTrack::onSubModeSelect(platform::ui::Control&) {
    if (chooserButton_ && chooserButton_->value() != 0)
        chooserButton_->setValue(0);
    updateChooserMenuVisibility();
    applyModeStripVisibility();
}

// Runs while the chooser is still open: deck controls and panels follow the new mode at once, and
// the strip menu waits for the delayed part of onModeTouchUp().
void LandscapeTrack::onModeTouched() {
    if (!chooserPanelController_ || !chooserPanelController_->button(0))
        return;
    // The tag is used directly as the mode, so the chooser's buttons need tags 0 to 7 in the order
    // of kModeNames.
    int const mode = chooserPanelController_->button(0)->getFamilyTagOn();
    if (mode < 0 || mode > 7)
        return;
    currentMode_ = mode;
    updateSubModeButton();
    // Only one track at a time keeps Pads. The other one falls back to EQ and does not call back,
    // so the two cannot chase each other.
    if (mode == kPadsMode)
        if (auto other = otherLandscapeTrack())
            other->makeSureItsNotPads();
}

void LandscapeTrack::onModeTouchUp() {
    SimplifiedDelay::performSelectorAfterDelay(std::static_pointer_cast<LandscapeTrack>(shared_from_this()),
                                               &LandscapeTrack::onModeTouchUpDelayed, kModeTouchUpDelay);
}

// Reads currentMode_ when the delay is over, not when the finger was lifted, so a mode change in
// between is respected. Loop, mode 4, ends with its strip menu open; FX, mode 3, ends with only
// its panel showing.
void LandscapeTrack::onModeTouchUpDelayed() {
    if (chooserButton_ && chooserButton_->value() != 0)
        chooserButton_->setValue(0);
    updateChooserMenuVisibility();
    // The modes that cover the turntable keep their strip menu closed.
    if (subModeSelectButton_)
        subModeSelectButton_->setValue(currentMode_ == kPadsMode || currentMode_ == kFxMode ? 0.0f : 1.0f);
    applyModeStripVisibility();
}

// Called by the other track when it takes Pads. Does nothing in another mode, so an open strip
// menu there is left alone.
void LandscapeTrack::makeSureItsNotPads() {
    if (currentMode_ != kPadsMode)
        return;
    currentMode_ = 0;
    if (chooserButton_)
        chooserButton_->setValue(0);
    if (subModeSelectButton_)
        subModeSelectButton_->setValue(0);
    // Keeps the chooser's lit button in step with currentMode_, since onModeTouched() reads the
    // mode from that button's family.
    if (chooserPanelController_ && chooserPanelController_->button(0))
        chooserPanelController_->button(0)->setOnFamilyTag(0);
    // A chooser whose switch is now off does not stay on screen.
    updateChooserMenuVisibility();
    applyModeStripVisibility();
    updateSubModeButton();
}

// --- headphones -------------------------------------------------------------------

void LandscapeTrack::deckHeadphonesImagesUpdate() {
    // The picture and the enabled state depend on the output mode and on whether the sampler panel
    // is shown. In mode 0 the button works and lights by the deck's or the sampler's send. In mode
    // 1 it is off and disabled. In mode 2 it works only with the sampler panel, where it shows
    // side A or B.
    if (!headphonesButton_ || !engine_)
        return;
    auto const normal = platform::ui::ControlState::Normal;
    auto picture = [](std::string const& name, bool on) {
        return platform::ui::Image::named("Horiz_Buts_" + name + (on ? "On" : "Off"));
    };
    int const output = engine_->outputMode();
    bool enabled = output == 0;
    std::string name = "HeadphonesNoArrow";
    bool on = false;
    if (!samplerPanelShown()) {
        on = output == 0 && engineTrack_ && engineTrack_->headphoneSend() == 1;
    } else {
        on = output != 1 && engine_->samplerHeadphoneSend() != 0;
        if (output == 2) {
            enabled = true;
            // Any value but 1 is deck A's side; the popup's toggle takes it to 0.
            bool const sideB = engine_->hpPadsDeck() == 1;
            name = sideB ? "HP_B_" : "HP_A_";
            // The popup's button carries the opposite side, the one a tap on it would switch to.
            if (hpPopupButton_)
                hpPopupButton_->setImage(picture(sideB ? "HP_A_" : "HP_B_", on), normal);
        }
    }
    headphonesButton_->setImage(picture(name, on), normal);
    headphonesButton_->setEnabled(enabled);
}

void LandscapeTrack::onDeckHeadphones() {
    if (samplerPanelShown()) {
        if (engine_)
            engine_->incSamplerHeadphoneSend();
    } else if (engineTrack_) {
        engineTrack_->incHeadphoneSend();
    }
    deckHeadphonesImagesUpdate();
}

void LandscapeTrack::onDeckHeadphonesHold() {
    // The popup chooses between sides A and B, so it opens only where the headphone button shows a
    // side: sampler panel visible and output mode 2.
    if (!hpPopupView_ || !engine_ || !samplerPanelShown() || engine_->outputMode() != 2)
        return;
    // The popup joins the screen view on the first hold and stays there hidden afterwards; later
    // holds reuse it.
    if (!hpPopupView_->superview())
        if (auto screen = screenView()) {
            hpPopupView_->setFrame(screen->bounds());
            screen->addSubview(hpPopupView_);
        }
    hpPopupView_->setHidden(false);
    // Start state of the animation: 80 points to the left and transparent. It has to be set before
    // animate() for the popup to slide in.
    hpPopupView_->setTransform(platform::geometry::AffineTransform::translation(-80, 0));
    hpPopupView_->setAlpha(0);
    ViewPtr popup = hpPopupView_;
    platform::ui::Animation::animate(kHpPopupSeconds, [popup] {
        popup->setTransform(platform::geometry::AffineTransform::identity());
        popup->setAlpha(1);
    });
}

// Slides the popup by dx and dy while fading it, then calls done on the track. Hiding the view is
// left to done.
void LandscapeTrack::hideHpPopup(float dx, float dy, void (LandscapeTrack::*done)()) {
    if (!hpPopupView_)
        return;
    // Starts from the fully shown state, even if the opening animation has not finished.
    hpPopupView_->setTransform(platform::geometry::AffineTransform::identity());
    hpPopupView_->setAlpha(1);
    ViewPtr popup = hpPopupView_;
    // The weak pointer lets the track be destroyed during the animation, in which case done is
    // skipped. The popup is held strongly, so the view itself lasts until the end.
    std::weak_ptr<LandscapeTrack> weak = std::static_pointer_cast<LandscapeTrack>(shared_from_this());
    platform::ui::Animation::animate(
        kHpPopupSeconds,
        [popup, dx, dy] {
            popup->setTransform(platform::geometry::AffineTransform::translation(dx, dy));
            popup->setAlpha(0);
        },
        [weak, done](bool) {
            if (auto self = weak.lock())
                ((*self).*done)();
        });
}

void LandscapeTrack::onHpPopupButton() { hideHpPopup(0, 60, &LandscapeTrack::onHpPopupEndAnimationButton); }

// Leaves to the left, the way it came in, while the choice of a side in onHpPopupButton() leaves
// downwards.
void LandscapeTrack::onHpPopupClose() { hideHpPopup(-80, 0, &LandscapeTrack::onHpPopupEndAnimationHide); }

// The side changes only after the popup has gone, so its picture does not flip while it slides
// away.
void LandscapeTrack::onHpPopupEndAnimationButton() {
    onHpPopupEndAnimationHide();
    if (engine_) {
        int const side = engine_->hpPadsDeck();
        // Swaps 0 and 1. Any other value, such as -1, becomes 0.
        engine_->setHpPadsDeck(side == 0 || side == 1 ? 1 - side : 0);
    }
    deckHeadphonesImagesUpdate();
}

void LandscapeTrack::onHpPopupEndAnimationHide() {
    if (!hpPopupView_)
        return;
    hpPopupView_->setHidden(true);
    hpPopupView_->setAlpha(1);
}
