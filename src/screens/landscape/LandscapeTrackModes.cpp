// Which strip menu the track shows: the menu of the current mode above the
// strip-menu switch, the mode chooser above its own switch. The track stays
// in its first mode (the EQ) until the mode strip chooses others.
#include "screens/landscape/LandscapeTrack.h"

#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "screens/landscape/LandscapeMenuCue.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeMenuWave.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "widgets/buttons/UXSwitches.h"

namespace {
char const* const kModeNames[8] = {"EQ", "Info", "Pads", "FX", "Loop", "Cue", "BPM", "Wave"};
}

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

void LandscapeTrack::updateSubModeButton() {
    if (!subModeSelectButton_ || currentMode_ < 0 || currentMode_ > 7)
        return;
    std::string const name = kModeNames[currentMode_];
    subModeSelectButton_->setImage(platform::ui::Image::named("Horiz_Buts_" + name + "Off"),
                                   platform::ui::ControlState::Normal);
    subModeSelectButton_->setImage(platform::ui::Image::named("Horiz_Buts_" + name + "On"),
                                   platform::ui::ControlState::Highlighted);
}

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
