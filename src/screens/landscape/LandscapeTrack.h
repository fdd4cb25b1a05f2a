/*
 * Sits between the controls and the deck model and passes values both ways. Actions read a control
 * and write the model; refreshers read the model and write the controls, and deck events and panel
 * callbacks lead back to those refreshers. The sampler panel's focus redirects the volume and
 * pitch knobs from the deck to a pad or to all samples, so actions and refreshers must resolve it
 * alike. Slower tempo text is marked as pending and written on a tick.
 */
#pragma once
// One deck's half of the landscape screen: its turntable, play switches,
// meter, knobs, sync and tempo readouts, strip menus and the panels that
// can cover the turntable. It binds itself to its deck model once, and
// keeps the controls in step through the deck's events and the two ticks.
// Made by the landscape screen's layout file; main thread only.

#include "model/deck/AppEngineDeckDelegate.h"
#include "screens/effects/PortraitPanelEffectDelegate.h"
#include "screens/sampler/PortraitPanelSamplerDelegate.h"
#include "platform/ui/Object.h"
#include "platform/ui/Types.h"

#include <memory>
#include <string>

// Declared without their headers, as this class holds them by pointer; a source file that calls
// into one has to include its header itself.
class AppEngine;
class DeckView;
class DJGLImageRotating;
class DJGLRowSyncBlink;
class ETViewController;
class LandscapeController;
class LandscapeMenuChooser;
class LandscapeMenuCue;
class LandscapeMenuFx;
class LandscapeMenuSampler;
class LandscapePanelEffect;
class LandscapePanelSampler;
class LandscapeMenuEq;
class LandscapeMenuInfo;
class LandscapeMenuLoop;
class LandscapeMenuPitch;
class LandscapeMenuWave;
class UXButton;
class UXGLButton;
class UXGLImage;
class UXGLMeter;
class UXGLSubview;
class UXGLSwitch;
class UXKnob;
class UXSwitch;
class WaveformViewController;

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class Control;
class ImageView;
class Label;
class View;
}  // namespace platform::ui

// As delegate of the deck and of both panels, the track hears of changes it didn't make. The short
// overrides below take no value from the event but call a refresher that reads the model again, so
// a repeated event does no harm.
class LandscapeTrack : public platform::ui::Object,
                       public AppEngineDeckDelegate,
                       public PortraitPanelSamplerDelegate,
                       public PortraitPanelEffectDelegate {
public:
    using ViewPtr = std::shared_ptr<platform::ui::View>;
    using LabelPtr = std::shared_ptr<platform::ui::Label>;
    using MenuPtr = std::shared_ptr<ETViewController>;

    // The progress line's share of the bar for a level L is 0.1 + 0.9 L.
    static constexpr float kProgressFloor = 0.1f;
    static constexpr double kProgressFade = 1.0;

    LandscapeTrack();
    ~LandscapeTrack() override;

    // --- set-up (LandscapeTrackSetup.cpp) ---
    void setControllerAndIndex(LandscapeController* controller, int index);
    void attachPanelsOverDecks();
    MenuPtr attachStripPanel(std::string const& className);
    MenuPtr attachStripPanelOverButton(std::string const& className, platform::ui::View const& button);
    void createProgressLine();
    std::shared_ptr<LandscapeTrack> otherLandscapeTrack() const;

    // --- called by the screen ---
    void activate();
    void deactivate();
    // Updates the meter and nothing else: the engine's master output while the sampler panel is
    // visible, the deck's own level otherwise.
    void displayLinkTime();
    // Writes a pending tempo text, passes the beat drift to the sync button and shows the XSync
    // tempo when its tenths have changed.
    void lowPriorityUiTime();
    // Call it again after a mode change too: the motor switch's visibility depends on the mode as
    // well as on the digital setting.
    void updateDeckDigitalDeck();
    void updateDeckMediaForDeck();
    // Tells the sampler panel first, then refreshes the track's own sync controls.
    void inputXSyncModeChanged();
    void waveformRectifiedChanged() {}

    // --- refreshers (LandscapeTrackControls.cpp) ---
    void updatePlayButtons();
    // Has to choose its source as onVolumeKnobValueChanged chooses its target, or the knob would
    // show one level and set another.
    void updateVolumeKnob();
    // Has an effect only while a single pad has the focus; otherwise the knob keeps its value.
    void updatePitchKnob();
    void updateEqKnobs();
    void updateMediaInfo();
    // Depends on the mode, the sampler focus and the deck's sync state, so a change in any of the
    // three calls for it.
    void ableSyncButtons();
    // Lets the menus that need a song take touches when the deck can play, and blocks them
    // otherwise.
    void enableDocumentViews();
    void updateEffectLatchDisplay();
    void updateModeChooserLoopButton();
    // Ends the loop if one is on. The wave menu calls it before it seeks.
    void checkNoLoopButton();
    // Marks the tempo labels for the next 0.1 s tick.
    void updatePitchLabel() { updatePitchLabelPending_ = true; }
    // Does the work that updatePitchLabel() puts off; call that one where changes can come in
    // quick succession.
    void doUpdatePitchLabel();
    // By the formula at kProgressFloor, level 0 gives 0.1 of the bar, 0.5 gives 0.55 and 1 gives
    // the whole.
    void setProgressLevel(float level);

    // --- control actions ---
    void onMotor(platform::ui::Control& sender);
    void onFriction(platform::ui::Control& sender);
    // Writes to one pad, to all samples or to the deck, according to the sampler focus.
    void onVolumeKnobValueChanged();
    // Sets a pad's pitch; the deck's own pitch is not touched by this knob.
    void onSamplePitchValueChanged();
    void onEqLowValueChanged();
    void onEqMidValueChanged();
    void onEqHighValueChanged();
    // Clears the loop and the pitch before it asks the model to sync, so both are lost even if the
    // sync then changes nothing.
    void onSync(platform::ui::Control&);
    void onShowMusicLibrary(platform::ui::Control&);

    // --- the mode strip (LandscapeTrackModes.cpp) ---
    void updateSubModeButton();
    void applyModeStripVisibility();
    void updateChooserMenuVisibility();
    void onToggleChooser(platform::ui::Control&);
    void onSubModeSelect(platform::ui::Control&);
    void onModeTouched();
    void onModeTouchUp();
    void onModeTouchUpDelayed();
    // Only one deck shows the pads: the other track leaves the pads mode.
    void makeSureItsNotPads();
    // Seconds from the finger leaving a mode's button to the strip changing.
    static constexpr double kModeTouchUpDelay = 0.25;

    // --- headphones and their popup (LandscapeTrackModes.cpp) ---
    void deckHeadphonesImagesUpdate();
    void onDeckHeadphones();
    void onDeckHeadphonesHold();
    void onHpPopupClose();
    void onHpPopupButton();
    void onHpPopupEndAnimationButton();
    void onHpPopupEndAnimationHide();
    static constexpr double kHpPopupSeconds = 0.25;

    // --- panel delegate callbacks ---
    void onPortraitPanelEffectLatchChanged() override { updateEffectLatchDisplay(); }
    // Refreshes the volume knob, the sync controls and the pitch knob, all of which depend on what
    // the panel has in focus.
    void onPortraitPanelSamplerBankChanged() override;
    // Does what a bank change does, and also marks the tempo labels and refreshes the pitch menu.
    void onPortraitPanelSamplerFocusChanged() override;

    // --- deck events (LandscapeTrackEvents.cpp) ---
    void onAppEngineDeckFileImportStarts(AppEngineDeck&) override;
    void onAppEngineDeckWaveformLoadStarts(AppEngineDeck&) override;
    void onAppEngineDeckWaveformUpdate(AppEngineDeck&) override;
    void onAppEngineDeckWaveformUpdateAmount(AppEngineDeck&, float amount) override;
    // Goes with the override above it, telling the model that this track handles the event; keep
    // the two together.
    bool answersOnAppEngineDeckWaveformUpdateAmount() const override { return true; }
    void onAppEngineDeckPreanalisysStart(AppEngineDeck&) override;
    void onAppEngineDeckPreanalisysUpdate(AppEngineDeck&, float amount) override;
    bool answersOnAppEngineDeckPreanalisysUpdate() const override { return true; }
    void onAppEngineDeckPreanalisysEnd(AppEngineDeck&) override;
    void onAppEngineDeckPreanalisysDisplay(AppEngineDeck&) override;
    void onAppEngineDeckCanStartPlayback(AppEngineDeck&) override;
    void onAppEngineDeckCleanup(AppEngineDeck&) override;
    void onAppEngineDeckUpdatePlayStatus(AppEngineDeck&) override { updatePlayButtons(); }
    void onAppEngineDeckUpdateVolume(AppEngineDeck&) override { updateVolumeKnob(); }
    void onAppEngineDeckSyncInfoChanged(AppEngineDeck&) override;
    void onAppEngineDeckUpdateLoop(AppEngineDeck&) override;
    // The deck model does not send this one; handled for a model that does.
    void onAppEngineDeckDeactivateLoop(AppEngineDeck&);
    // The loop light is the part of the track refreshed here; it reads loopIndex and ignores the
    // position.
    void onAppEngineDeckPositionOnStartLoop(AppEngineDeck&) override { updateModeChooserLoopButton(); }
    void onAppEngineDeckUpdatePosition(AppEngineDeck&, double position) override;
    void onAppEngineDeckIsTouchingDeckUpdated(AppEngineDeck&) override;
    void onAppEngineDeckCueUpdatedIndex(AppEngineDeck&, int index) override;
    void onAppEngineDeckEffectUpdatedXY(AppEngineDeck&) override;

    // --- fields ---
    int displayedXSyncBpm() const { return mDisplayedXSyncBpm_; }
    int index() const { return index_; }
    LandscapeController* controller() const { return controller_; }
    int currentMode() const { return currentMode_; }
    // Null while no deck is bound, so callers must test it.
    AppEngineDeck* engineTrack() const { return engineTrack_; }
    AppEngine* engine() const { return engine_; }
    bool updatePitchLabelPending() const { return updatePitchLabelPending_; }
    // The waveform view the wave menu holds.
    WaveformViewController* waveform() const;

    // The getters return references to the members: copy the pointer to keep the object, since a
    // later set changes what the reference shows.
    std::shared_ptr<DeckView> const& deck() const { return deck_; }
    std::shared_ptr<UXGLSwitch> const& motorButton() const { return motorButton_; }
    std::shared_ptr<UXGLSwitch> const& frictionButton() const { return frictionButton_; }
    std::shared_ptr<UXGLMeter> const& meter() const { return meter_; }
    std::shared_ptr<UXKnob> const& volumeKnob() const { return volumeKnob_; }
    std::shared_ptr<UXKnob> const& pitchKnob() const { return pitchKnob_; }
    std::shared_ptr<UXSwitch> const& chooserButton() const { return chooserButton_; }
    std::shared_ptr<UXButton> const& headphonesButton() const { return headphonesButton_; }
    std::shared_ptr<DJGLRowSyncBlink> const& syncButton() const { return syncButton_; }
    std::shared_ptr<UXGLButton> const& songBrowserButton() const { return songBrowserButton_; }
    std::shared_ptr<DJGLImageRotating> const& syncGlowImage() const { return syncGlowImage_; }
    std::shared_ptr<UXGLImage> const& deckImage() const { return deckImage_; }
    std::shared_ptr<platform::ui::ImageView> const& pitchLabel() const { return pitchLabel_; }
    std::shared_ptr<UXSwitch> const& subModeSelectButton() const { return subModeSelectButton_; }
    std::shared_ptr<UXGLSubview> const& subViewModeDeck() const { return subViewModeDeck_; }
    ViewPtr const& hpPopupView() const { return hpPopupView_; }
    std::shared_ptr<UXButton> const& hpPopupButton() const { return hpPopupButton_; }
    std::shared_ptr<platform::ui::Button> const& hpPopupClose() const { return hpPopupClose_; }
    // No setter goes with this one or progressBack: the track makes the line itself, and it is not
    // an outlet.
    ViewPtr const& progressLine() const { return progressLine_; }
    ViewPtr const& progressBack() const { return progressBack_; }
    std::shared_ptr<platform::ui::ActivityIndicatorView> const& loadActivity() const { return loadActivity_; }
    LabelPtr const& bpmXSyncLabel() const { return bpmXSyncLabel_; }
    LabelPtr const& bpmLabel() const { return bpmLabel_; }
    std::shared_ptr<platform::ui::ImageView> const& bpmUnitLabel() const { return bpmUnitLabel_; }

    // The panels and menus have getters but no setters, because the track fills these members
    // itself.
    std::shared_ptr<LandscapePanelSampler> const& samplerPanelController() const { return samplerPanelController_; }
    std::shared_ptr<LandscapePanelEffect> const& effectPanelController() const { return effectPanelController_; }
    std::shared_ptr<LandscapeMenuChooser> const& chooserPanelController() const { return chooserPanelController_; }
    std::shared_ptr<LandscapeMenuEq> const& eqMenuController() const { return eqMenuController_; }
    std::shared_ptr<LandscapeMenuCue> const& cueMenuController() const { return cueMenuController_; }
    std::shared_ptr<LandscapeMenuFx> const& fxMenuController() const { return fxMenuController_; }
    std::shared_ptr<LandscapeMenuSampler> const& samplerMenuController() const { return samplerMenuController_; }
    std::shared_ptr<LandscapeMenuPitch> const& pitchMenuController() const { return pitchMenuController_; }
    std::shared_ptr<LandscapeMenuLoop> const& loopMenuController() const { return loopMenuController_; }
    std::shared_ptr<LandscapeMenuWave> const& waveMenuController() const { return waveMenuController_; }
    std::shared_ptr<LandscapeMenuInfo> const& infoMenuController() const { return infoMenuController_; }
    // The strip menu of a mode 0..7, or null.
    MenuPtr menuOfMode(int mode) const;

    // The setters just store the pointer. They attach no action and push no state, so a newly set
    // control shows the model's value after the next refresh.
    void setDeck(std::shared_ptr<DeckView> v) { deck_ = std::move(v); }
    void setMotorButton(std::shared_ptr<UXGLSwitch> v) { motorButton_ = std::move(v); }
    void setFrictionButton(std::shared_ptr<UXGLSwitch> v) { frictionButton_ = std::move(v); }
    void setMeter(std::shared_ptr<UXGLMeter> v) { meter_ = std::move(v); }
    void setVolumeKnob(std::shared_ptr<UXKnob> v) { volumeKnob_ = std::move(v); }
    void setPitchKnob(std::shared_ptr<UXKnob> v) { pitchKnob_ = std::move(v); }
    void setChooserButton(std::shared_ptr<UXSwitch> v) { chooserButton_ = std::move(v); }
    void setHeadphonesButton(std::shared_ptr<UXButton> v) { headphonesButton_ = std::move(v); }
    void setSyncButton(std::shared_ptr<DJGLRowSyncBlink> v) { syncButton_ = std::move(v); }
    void setSongBrowserButton(std::shared_ptr<UXGLButton> v) { songBrowserButton_ = std::move(v); }
    void setSyncGlowImage(std::shared_ptr<DJGLImageRotating> v) { syncGlowImage_ = std::move(v); }
    void setDeckImage(std::shared_ptr<UXGLImage> v) { deckImage_ = std::move(v); }
    void setPitchLabel(std::shared_ptr<platform::ui::ImageView> v) { pitchLabel_ = std::move(v); }
    void setSubModeSelectButton(std::shared_ptr<UXSwitch> v) { subModeSelectButton_ = std::move(v); }
    void setSubViewModeDeck(std::shared_ptr<UXGLSubview> v) { subViewModeDeck_ = std::move(v); }
    void setHpPopupView(ViewPtr v) { hpPopupView_ = std::move(v); }
    void setHpPopupButton(std::shared_ptr<UXButton> v) { hpPopupButton_ = std::move(v); }
    void setHpPopupClose(std::shared_ptr<platform::ui::Button> v) { hpPopupClose_ = std::move(v); }
    void setLoadActivity(std::shared_ptr<platform::ui::ActivityIndicatorView> v) { loadActivity_ = std::move(v); }
    void setBpmXSyncLabel(LabelPtr v) { bpmXSyncLabel_ = std::move(v); }
    void setBpmLabel(LabelPtr v) { bpmLabel_ = std::move(v); }
    void setBpmUnitLabel(std::shared_ptr<platform::ui::ImageView> v) { bpmUnitLabel_ = std::move(v); }

    static void registerLayoutClasses();

private:
    // What the sampler panel's focus makes of the volume and pitch knobs.
    struct SamplerFocus {
        // Never true together with banks: samplerFocus() sets them as opposites while the panel
        // has the focus. Both false means the knobs belong to the deck.
        bool pad = false;    // one pad: padIndex
        bool banks = false;  // the banks: all samples
        // Names a pad only when pad is true; the default -1 stands for none.
        int padIndex = -1;
    };
    // Worked out afresh at each call from the panel, so there is no stored copy to keep in step.
    SamplerFocus samplerFocus() const;
    // Not the same as having the focus: visibility picks the meter's source, focus picks what the
    // knobs act on.
    bool samplerPanelShown() const;
    // The current mode leaves the turntable and the deck's own controls in view.
    bool modeShowsDeck() const;
    ViewPtr screenView() const;
    void wireControls();
    void setProgressFraction(float share);
    // The popup slides by (dx, dy) to alpha 0, then done runs.
    void hideHpPopup(float dx, float dy, void (LandscapeTrack::*done)());

    // In tenths, so 1203 stands for 120.3. Kept to compare with the next reading, so that the
    // label is rewritten on a change and not on each tick.
    int mDisplayedXSyncBpm_ = 0;
    int index_ = 0;
    // A plain pointer: the track has no share in the controller's lifetime.
    LandscapeController* controller_ = nullptr;
    // From 0 to 7, with 2 for the pads. Code that changes it must also run the refreshers that
    // read it, such as ableSyncButtons().
    int currentMode_ = 0;
    // Used for the track's own calls, which test it for null first; it doesn't keep the deck
    // alive.
    AppEngineDeck* engineTrack_ = nullptr;
    std::weak_ptr<AppEngineDeck> engineTrackRef_;  // what the menus and panels are given
    AppEngine* engine_ = nullptr;
    std::shared_ptr<DeckView> deck_;
    std::shared_ptr<UXGLSwitch> motorButton_, frictionButton_;
    std::shared_ptr<UXGLMeter> meter_;
    // The volume knob has three possible targets. The pitch knob is for pads and is hidden outside
    // the pads mode.
    std::shared_ptr<UXKnob> volumeKnob_, pitchKnob_;
    std::shared_ptr<UXSwitch> chooserButton_;
    std::shared_ptr<UXButton> headphonesButton_;
    std::shared_ptr<DJGLRowSyncBlink> syncButton_;
    std::shared_ptr<UXGLButton> songBrowserButton_;
    // Visible while the deck is still working out its sync, except in the pads mode.
    std::shared_ptr<DJGLImageRotating> syncGlowImage_;
    std::shared_ptr<UXGLImage> deckImage_;
    // An image and not text, shown and hidden along with the pitch knob; the tempo itself goes to
    // bpmLabel_.
    std::shared_ptr<platform::ui::ImageView> pitchLabel_;
    std::shared_ptr<UXSwitch> subModeSelectButton_;
    std::shared_ptr<UXGLSubview> subViewModeDeck_;
    // May be null, or present with its view not yet loaded; samplerFocus() and samplerPanelShown()
    // allow for that.
    std::shared_ptr<LandscapePanelSampler> samplerPanelController_;
    std::shared_ptr<LandscapePanelEffect> effectPanelController_;
    std::shared_ptr<LandscapeMenuChooser> chooserPanelController_;
    std::shared_ptr<LandscapeMenuEq> eqMenuController_;
    std::shared_ptr<LandscapeMenuCue> cueMenuController_;
    std::shared_ptr<LandscapeMenuFx> fxMenuController_;
    std::shared_ptr<LandscapeMenuSampler> samplerMenuController_;
    std::shared_ptr<LandscapeMenuPitch> pitchMenuController_;
    // Shows the deck's loop, so code that changes loopIndex directly must also have this menu
    // update itself, as onSync does.
    std::shared_ptr<LandscapeMenuLoop> loopMenuController_;
    std::shared_ptr<LandscapeMenuWave> waveMenuController_;
    std::shared_ptr<LandscapeMenuInfo> infoMenuController_;
    ViewPtr hpPopupView_;
    std::shared_ptr<UXButton> hpPopupButton_;
    std::shared_ptr<platform::ui::Button> hpPopupClose_;
    ViewPtr progressLine_, progressBack_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> loadActivity_;
    // The first shows the engine's XSync tempo and is blank at 0; the second shows this deck's
    // tempo, or dashes when there is none.
    LabelPtr bpmXSyncLabel_, bpmLabel_;
    std::shared_ptr<platform::ui::ImageView> bpmUnitLabel_;
    // However often it is set between two ticks, the labels are written once.
    bool updatePitchLabelPending_ = false;
};
