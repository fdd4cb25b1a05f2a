/*
 * Declares the screen's outlets, its plain pointers to the mixer and the shown deck, and the
 * handlers that join the two: control actions write to a model, while model events and ticks bring
 * the widgets up to date. The shown deck's controls go through engineTrack_, and the volume and
 * pitch controls may go to a sampler pad instead, by the focus. Requests to rewrite the pitch
 * readout are gathered in a flag. The page is remembered for each deck separately, so changing
 * decks does not lose it.
 */
#pragma once
// The screen shown while the device is upright: one deck at a time (the
// shown deck) with its turntable, waveform, transport, pitch fader and
// readout, tempo adjust panel, sync, volume, EQ and headphone cue; the
// crossfader and mix recording belong to no deck. While active it is the
// delegate of the mixer and of both deck models and mirrors them. Split by
// concern: set-up, deck selection, controls, refreshers and ticks, events,
// pages. Main thread only.

#include "model/deck/AppEngineDeckDelegate.h"
#include "model/engine/AppEngineDelegate.h"
#include "platform/ui/ScrollView.h"
#include "screens/effects/PortraitPanelEffectDelegate.h"
#include "screens/sampler/PortraitPanelSamplerDelegate.h"
#include "screens/shell/DJScreenController.h"
#include "screens/waveform/WaveformViewControllerDelegate.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Declared names are enough for the references, plain pointers and shared pointers below. A source
// file that calls into one of these classes has to include that class's own header.
class AppEngine;
class AppEngineDeck;
class CustomPageControl;
class DJBankSelectButton;
class DJButtonBiHighlight;
class DJGLImageRotating;
class DJGLRowSyncBlink;
class DJRadioRolloverLatch;
class DeckView;
class PortraitPanelEffect;
class PortraitPanelSampler;
class UXButton;
class UXGLButton;
class UXGLFader;
class UXGLFilm;
class UXGLImage;
class UXGLKnob;
class UXGLMeter;
class UXGLSubview;
class UXGLSwitch;
class UXKnob;
class UXRadioSingle;
class UXSwitch;
class WaveformViewController;

namespace platform::ui {
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace platform::ui

// The effect list: its buttons cover it whole, so a drag over them scrolls it.
class PortraitFxScroller : public platform::ui::ScrollView {
public:
    using ScrollView::ScrollView;
    // The answer is the same for every view in the content, so a button cannot keep a touch that
    // has turned into a drag.
    bool touchesShouldCancelInContentView(platform::ui::View&) override { return true; }
};

// Every outlet of the screen: type, name, setter's stem.
#define ORBEL_PORTRAIT_OUTLETS(X)                              \
    X(DeckView, deckA, DeckA)                                  \
    X(DeckView, deckB, DeckB)                                  \
    X(UXGLSubview, deckAView, DeckAView)                       \
    X(UXGLSubview, deckBView, DeckBView)                       \
    X(UXGLImage, deckAImage, DeckAImage)                       \
    X(UXGLImage, deckBImage, DeckBImage)                       \
    X(UXGLSwitch, motorButtonA, MotorButtonA)                  \
    X(UXGLSwitch, motorButtonB, MotorButtonB)                  \
    X(UXGLSwitch, frictionButtonA, FrictionButtonA)            \
    X(UXGLSwitch, frictionButtonB, FrictionButtonB)            \
    X(UXGLFader, pitchKnob, PitchKnob)                         \
    X(platform::ui::Label, bpmLabel, BpmLabel)                 \
    X(platform::ui::ImageView, pitchOrBpmLabel, PitchOrBpmLabel) \
    X(UXGLSubview, adjustSubView, AdjustSubView)               \
    X(UXGLSubview, nonAdjustSubView, NonAdjustSubView)         \
    X(UXGLButton, adjustButtonInc, AdjustButtonInc)            \
    X(UXGLButton, adjustButtonDec, AdjustButtonDec)            \
    X(UXGLButton, adjustButtonMul2, AdjustButtonMul2)          \
    X(UXGLButton, adjustButtonDiv2, AdjustButtonDiv2)          \
    X(UXGLButton, adjustButtonTap, AdjustButtonTap)            \
    X(UXGLButton, adjustButtonOpener, AdjustButtonOpener)      \
    X(UXGLButton, adjustButtonCloser, AdjustButtonCloser)      \
    X(platform::ui::Label, adjustButtonTapLabel1, AdjustButtonTapLabel1) \
    X(platform::ui::Label, adjustButtonTapLabel2, AdjustButtonTapLabel2) \
    X(DJGLRowSyncBlink, syncButton, SyncButton)                \
    X(DJGLImageRotating, syncGlowImage, SyncGlowImage)         \
    X(platform::ui::Label, bpmXSyncLabel, BpmXSyncLabel)       \
    X(UXGLFader, crossFaderKnob, CrossFaderKnob)               \
    X(UXGLFilm, meterMix, MeterMix)                            \
    X(UXGLKnob, volumeKnob, VolumeKnob)                        \
    X(UXGLMeter, meterVol, MeterVol)                           \
    X(UXKnob, eqLow, EqLow)                                    \
    X(UXKnob, eqMid, EqMid)                                    \
    X(UXKnob, eqHigh, EqHigh)                                  \
    X(UXButton, deckHeadphones, DeckHeadphones)                \
    X(UXGLButton, recordButton, RecordButton)                  \
    X(UXRadioSingle, trackSelectA, TrackSelectA)               \
    X(UXRadioSingle, trackSelectB, TrackSelectB)               \
    X(platform::ui::View, waveformView, WaveformView)          \
    X(platform::ui::ImageView, chooserFrame, ChooserFrame)     \
    X(platform::ui::View, modeChooserView, ModeChooserView)    \
    X(platform::ui::View, modesContainerView, ModesContainerView) \
    X(UXButton, modeCloseButton, ModeCloseButton)              \
    X(platform::ui::View, eqMenuView, EqMenuView)              \
    X(platform::ui::View, fxMenuView, FxMenuView)              \
    X(platform::ui::View, cueMenuView, CueMenuView)            \
    X(platform::ui::View, loopMenuView, LoopMenuView)          \
    X(platform::ui::View, samplerMenuView, SamplerMenuView)    \
    X(platform::ui::View, infoMenuView, InfoMenuView)          \
    X(UXRadioSingle, effectSelect0, EffectSelect0)             \
    X(platform::ui::ScrollView, fxScrollView, FxScrollView)    \
    X(platform::ui::View, fxScrollContent, FxScrollContent)    \
    X(CustomPageControl, fxPage, FxPage)                       \
    X(UXButton, cueSelect0, CueSelect0)                        \
    X(UXButton, cueSelect1, CueSelect1)                        \
    X(UXButton, cueSelect2, CueSelect2)                        \
    X(UXButton, cueSelect3, CueSelect3)                        \
    X(UXSwitch, cueSet, CueSet)                                \
    X(DJBankSelectButton, samplerBankSelect0, SamplerBankSelect0) \
    X(DJBankSelectButton, samplerBankSelect1, SamplerBankSelect1) \
    X(DJBankSelectButton, samplerBankSelect2, SamplerBankSelect2) \
    X(DJBankSelectButton, samplerBankSelect3, SamplerBankSelect3) \
    X(UXButton, samplerUtilsBrowser, SamplerUtilsBrowser)      \
    X(UXButton, samplerUtilsEmpty, SamplerUtilsEmpty)          \
    X(UXSwitch, samplerUtilsLoop, SamplerUtilsLoop)            \
    X(UXSwitch, samplerUtilsRecord, SamplerUtilsRecord)        \
    X(platform::ui::ImageView, infoAlbumArt, InfoAlbumArt)     \
    X(platform::ui::Label, infoAlbumText, InfoAlbumText)       \
    X(platform::ui::ImageView, loopActiveLight, LoopActiveLight) \
    X(platform::ui::ImageView, fxActiveLight, FxActiveLight)   \
    X(DJButtonBiHighlight, modeChooserButtonLoop, ModeChooserButtonLoop) \
    X(DJButtonBiHighlight, modeChooserButtonEffects, ModeChooserButtonEffects) \
    X(platform::ui::View, hpPopupView, HpPopupView)            \
    X(UXButton, hpPopupButton, HpPopupButton)                  \
    X(UXButton, hpPopupClose, HpPopupClose)                    \
    X(UXGLSubview, bottom1View, Bottom1View)                   \
    X(UXGLSubview, bottom2View, Bottom2View)                   \
    X(UXGLSubview, sideView, SideView)                         \
    X(UXGLSwitch, recordSampleButton, RecordSampleButton)      \
    X(UXGLSwitch, samplerLoopModeOn, SamplerLoopModeOn)        \
    X(platform::ui::Label, fpsDisplay, FpsDisplay)

// The bases after the first are callback interfaces, so one object hears the mixer, the decks, the
// waveforms, the two panels and the scroll views. Several sources therefore call the same
// handlers, and the arguments tell them apart.
class PortraitController : public DJScreenController,
                           public AppEngineDelegate,
                           public AppEngineDeckDelegate,
                           public WaveformViewControllerDelegate,
                           public PortraitPanelSamplerDelegate,
                           public PortraitPanelEffectDelegate,
                           public platform::ui::ScrollViewDelegate {
public:
    using Control = platform::ui::Control;

    // The frames the set-up gives.
    static constexpr platform::ui::Rect kDeckViewFrame{54, 209, 213, 211};
    // The figures are x, y, width and height. The strip starts where the deck view ends, 209 + 211
    // = 420, and ends at 420 + 60 = 480, so a change to one frame's height has to be matched in
    // the other.
    static constexpr platform::ui::Rect kBottomFrame{0, 420, 320, 60};
    // Fits the space right of the deck view: that view ends at 54 + 213 = 267, this one runs from
    // 269 to 269 + 51 = 320, the right edge of the bottom strip.
    static constexpr platform::ui::Rect kAdjustFrame{269, 207, 51, 201};
    static constexpr platform::ui::Rect kScissorArea{58, 63, 208, 206};
    static constexpr int kEffectCount = 12;
    static constexpr int kLoopChoiceCount = 8;

    PortraitController() : DJScreenController("PortraitController") {}
    ~PortraitController() override;
    // The class, its outlets and its actions for layout files.
    static void registerLayoutClasses();

    // --- outlets ---
#define ORBEL_OUTLET_ACCESSORS(T, name, Name)                 \
    std::shared_ptr<T> const& name() const { return name##_; } \
    void set##Name(std::shared_ptr<T> v) { name##_ = std::move(v); }
    // First use of the list. The entry (DeckView, deckA, DeckA) becomes deckA(), which returns the
    // stored pointer by reference, and setDeckA(), which takes a shared pointer and moves it into
    // deckA_. The setter only stores: any wiring of the widget is done elsewhere.
    ORBEL_PORTRAIT_OUTLETS(ORBEL_OUTLET_ACCESSORS)
#undef ORBEL_OUTLET_ACCESSORS
    void releaseOutlets();

    // --- state ---
    AppEngine* engine() const { return engine_; }
    // May be null, and the control handlers test it before each use. The pointer gives no
    // ownership of the deck.
    AppEngineDeck* engineTrack() const { return engineTrack_; }
    // 0 for deck A and 1 for deck B, the same numbers the A and B buttons pass to track().
    int trackIndex() const { return trackIndex_; }
    // The waveform that goes with the shown deck, lent and not owned.
    WaveformViewController* trackWaveformViewController() const { return trackWaveformViewController_; }
    std::shared_ptr<WaveformViewController> const& waveformViewControllerA() const { return waveformViewControllerA_; }
    std::shared_ptr<WaveformViewController> const& waveformViewControllerB() const { return waveformViewControllerB_; }
    std::shared_ptr<PortraitPanelSampler> const& samplerPanelController() const { return samplerPanelController_; }
    std::shared_ptr<PortraitPanelEffect> const& effectPanelController() const { return effectPanelController_; }
    std::vector<std::shared_ptr<DJRadioRolloverLatch>> const& loopChooserButtons() const { return loopChooserButtons_; }
    // -1: the page chooser.
    int pageIndexForDeck(int deck) const { return mPageIndexForDeck_[deck == 1 ? 1 : 0]; }
    // The shown deck's page. The lookup takes 1 as deck B and every other number as deck A, so a
    // bad index cannot reach outside the two slots.
    int pageIndex() const { return pageIndexForDeck(trackIndex_); }
    // Writes the shown deck's slot and nothing else: with trackIndex_ at 1, setPageIndex(3) gives
    // {-1, 3} from the starting {-1, -1}. No view changes here, so the caller still has to apply
    // the page.
    void setPageIndex(int page) { mPageIndexForDeck_[trackIndex_ == 1 ? 1 : 0] = page; }
    // True from the pitch fader's touch down to its touch up.
    bool pitchKnobIsTouching() const { return pitchKnobIsTouching_; }
    // True while a rewrite of the readout has been asked for and not yet done.
    bool updatePitchKnobLabelPending() const { return updatePitchKnobLabelPending_; }
    float displayedXSyncBpm() const { return mDisplayedXSyncBpm_; }

    // --- set-up (PortraitControllerSetup.cpp) ---
    void viewDidLoad() override;
    void attachDecks();
    void attachOtherPanels();

    // --- decks and activation (PortraitControllerDecks.cpp) ---
    void setViewIsActive(bool active) override;
    void onTrackSelect(Control&);
    // The record button: the recordings browser, through the mixer model.
    void onRecord(Control&);
    // The form without a sender, for calls that do not come from a control.
    void onTrackSelect();
    // Lends a plain pointer; the shared pointers in this class keep the waveforms alive.
    WaveformViewController* waveformViewControllerForDeck(AppEngineDeck const& deck) const;
    AppEngineDeck* otherTrack() const;
    void updateDeckMediaForDeck(int deck) override;
    void updateDeckDigitalDeck() override;
    void reloadDecks() {}

    // --- controls to the models (PortraitControllerControls.cpp) ---
    void onMotorButtonA(Control&);
    // The A and B buttons each have a fixed deck, so these work on their own deck even while the
    // other one is shown.
    void onMotorButtonB(Control&);
    void onFrictionButtonA(Control&);
    void onFrictionButtonB(Control&);
    // Sends the fader's value to the focused pad or the shown deck, then only asks for a new
    // readout.
    void onPitchKnobValueChanged(Control&);
    // Touch down and touch up work as a pair: each sets the touching flag first and then asks for
    // a new readout, so that the text is built from the new state.
    void onPitchKnobTouchDown(Control&);
    void onPitchKnobTouchUp(Control&);
    void pitchWasReset();
    void onVolumeKnobValueChanged(Control&);
    void onEqLowValueChanged(Control&);
    void onEqMidValueChanged(Control&);
    void onEqHighValueChanged(Control&);
    void onCrossFaderChanged(Control&);
    // Press and release come as separate actions: the start passes the deck an amount of 1 or -1,
    // the stop passes 0. A layout that binds a start needs the matching stop as well.
    void onAdjustButtonIncStart(Control&);
    void onAdjustButtonIncStop(Control&);
    void onAdjustButtonDecStart(Control&);
    void onAdjustButtonDecStop(Control&);
    void onAdjustButtonMul2(Control&);
    void onAdjustButtonDiv2(Control&);
    void onAdjustButtonTap(Control&);
    void onAdjustSubviewToggle(Control&);
    // Does the work for the action above, which drops its sender and calls this.
    void onAdjustSubviewToggle();
    void onSync(Control&);
    // Does the work for the action above. It ends a running loop before it syncs.
    void onSync();
    void onDeckHeadphones(Control&);
    // Focus of the deck controls (the sampler panel's pads or bank).
    bool singlePadFocus() const;
    // Asked after singlePadFocus in the knob handlers, so a focused pad goes before the bank.
    bool bankFocus() const;
    // The knob handlers ask for the pad only once singlePadFocus() has said yes; keep to that
    // order, since the number selects the pad to change.
    int focusedPad() const;

    // --- refreshers and ticks (PortraitControllerRefresh.cpp) ---
    void updatePlayButtons();
    void updatePitchKnob();
    // Only raises the flag; doUpdatePitchLabel writes the text. However often a fader drag calls
    // this between two rewrites, one request is pending.
    void updatePitchLabel() { updatePitchKnobLabelPending_ = true; }
    void doUpdatePitchLabel();
    void updatePitchBpmLabel();
    void updateVolumeKnob();
    void updateCrossFaderKnob();
    void ableSyncButtons();
    void deckHeadphonesImagesUpdate();
    void displayLinkTime() override;
    void lowPriorityUiTime() override;
    // The readout's text for the state now (what doUpdatePitchLabel writes).
    std::string pitchLabelText() const;

    // --- model and panel events (PortraitControllerEvents.cpp) ---
    void onAppEngineInputXSyncModeChanged() override;
    void onAppEngineUpdateRecordingStatus() override;
    void onAppEngineUpdateCrossFade() override;
    void onAppEngineWaveformRectifiedChanged() override;
    // The empty body means that this event changes nothing on the screen.
    void onAppEngineDeckDigitalModeChanged() override {}
    void onAppEngineOutputModeChanged() override;
    // The deck is passed because this object serves both. It need not be the shown one, so it
    // should not be taken for engineTrack_.
    void onAppEngineDeckFileImportStarts(AppEngineDeck&) override;
    // Nothing is done when an import ends, although its start is handled.
    void onAppEngineDeckFileImportEnds(AppEngineDeck&) override {}
    void onAppEngineDeckWaveformLoadStarts(AppEngineDeck&) override;
    void onAppEngineDeckWaveformLoadEnds(AppEngineDeck&) override;
    void onAppEngineDeckWaveformUpdate(AppEngineDeck&) override;
    void onAppEngineDeckPreanalisysStart(AppEngineDeck&) override;
    void onAppEngineDeckPreanalisysUpdate(AppEngineDeck&, float progress) override;
    // Goes with the progress handler just above: true says that this class has one. Change the two
    // together.
    bool answersOnAppEngineDeckPreanalisysUpdate() const override { return true; }
    void onAppEngineDeckPreanalisysEnd(AppEngineDeck&) override;
    void onAppEngineDeckPreanalisysDisplay(AppEngineDeck&) override;
    void onAppEngineDeckCanStartPlayback(AppEngineDeck&) override;
    void onAppEngineDeckCleanup(AppEngineDeck&) override;
    void onAppEngineDeckUpdatePlayStatus(AppEngineDeck&) override;
    void onAppEngineDeckSyncInfoChanged(AppEngineDeck&) override;
    void onAppEngineDeckUpdateVolume(AppEngineDeck&) override;
    void onAppEngineDeckUpdateLoop(AppEngineDeck&) override;
    void onAppEngineDeckPositionOnStartLoop(AppEngineDeck&) override;
    void onAppEngineDeckUpdatePosition(AppEngineDeck&, double position) override;
    void onAppEngineDeckCueUpdatedIndex(AppEngineDeck&, int cue) override;
    void onAppEngineDeckIsTouchingDeckUpdated(AppEngineDeck&) override;
    void onAppEngineDeckEffectUpdatedXY(AppEngineDeck&) override;
    void onAppEngineDeckChangedStateForRecordingMetronome(AppEngineDeck&, bool on) override;
    // The waveform passes itself so that the handler can tell which deck's waveform was moved.
    void waveformSetPosition(WaveformViewController& waveform, float position) override;
    void onPortraitPanelEffectLatchChanged() override;
    void onPortraitPanelSamplerBankChanged() override;
    void onPortraitPanelSamplerFocusChanged() override;

    // --- the page area's operations (PortraitControllerPages.cpp) ---
    void attachFxChooser();
    void attachLoopsChooser();
    void attachModeChooser();
    void attachPanelsOverDecks();
    void applyPageAndViews();
    void switchModeSubpanel();
    void refreshCuesStatus();
    void enableDocumentViews();
    void updateMediaInfo();
    void updateEffectLatchDisplay();
    void updateModeChooserLoopButton();
    // Also called by onSync after it has ended a loop, so that the buttons do not go on showing a
    // loop the deck has left.
    void updateLoopButtons();
    void onDeckHeadphonesHold();
    void onHpPopupClose(Control&);
    void onHpPopupEndAnimationHide();
    void onHpPopupButton(Control&);
    void onHpPopupEndAnimationButton();
    // A loop button: the deck loops at its tag's length, or stops at 0.
    void onLoopDown(Control& sender);
    void selectEditingFx(Control&);
    void updateFxPageIndicators();
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    void cueSelected(Control& sender);
    void onCueSet(Control&) {}
    void onShowMusicLibrary(Control&);
    // A chooser button opens the page of its tag 0.1 s later; the close
    // button the chooser 0.2 s later.
    void onModeChooser(Control& sender);
    // The delayed half of onModeChooser. No sender reaches it, so the wanted page has to be kept
    // in the object from the tap until this runs.
    void delayedModeChooser();
    void onModeClose(Control&);
    // The delayed half of onModeClose. Its destination is fixed, the chooser, so no page number
    // has to wait for it.
    void delayedModeClose();

private:
    // The deck model of that index, or null.
    AppEngineDeck* track(int index) const;
    // A short name for the public lookup, so the choice of waveform is made in one place.
    WaveformViewController* waveformOf(AppEngineDeck const& deck) const { return waveformViewControllerForDeck(deck); }
    // The sampler panel's view shows (its page is open).
    bool samplerPanelShown() const;
    void takeDelegates();
    // What the screen asks of its two panels (PortraitControllerPanels.cpp).
    void setPanelsEngineTrack();
    void samplerPanelActivated();
    void samplerPanelMakeSureRecordingIsOff();
    void samplerPanelInputXSyncModeChanged();
    void samplerPanelRecordingMetronome(bool on);
    bool samplerRecordSwitchOn() const;
    void effectPanelUpdatedXY();
    // Each panel's view shows exactly on its page.
    void showPanels(int page);

#define ORBEL_OUTLET_MEMBER(T, name, Name) std::shared_ptr<T> name##_;
    // Second use of the list, giving deckA_ and the rest. The accessors above name these members,
    // so both must come from the same list. Each pointer is null until its setter is called, and a
    // layout without that outlet leaves it so.
    ORBEL_PORTRAIT_OUTLETS(ORBEL_OUTLET_MEMBER)
#undef ORBEL_OUTLET_MEMBER

    AppEngine* engine_ = nullptr;
    // Names the same deck as trackIndex_ and trackWaveformViewController_; the three have to
    // change together, or a control would act on one deck while the screen shows the other.
    AppEngineDeck* engineTrack_ = nullptr;
    int trackIndex_ = 0;
    // A plain pointer keeps nothing alive, so it must not outlast the waveform it points to.
    WaveformViewController* trackWaveformViewController_ = nullptr;
    // Slot 0 is deck A, slot 1 deck B. Both start at -1, so each deck first opens on the chooser.
    std::array<int, 2> mPageIndexForDeck_{-1, -1};
    // Written by the fader's touch down and touch up handlers.
    bool pitchKnobIsTouching_ = false;
    // Raised by updatePitchLabel, which pitch changes and touches both call.
    bool updatePitchKnobLabelPending_ = false;
    float mDisplayedXSyncBpm_ = 0;
    // Starts at -1, the number that stands for the chooser in the page slots.
    int pendingPage_ = -1;
    // These own the waveforms, one for each deck, whichever deck is shown.
    std::shared_ptr<WaveformViewController> waveformViewControllerA_, waveformViewControllerB_;
    // The panels report back through the delegate interfaces this class implements.
    std::shared_ptr<PortraitPanelSampler> samplerPanelController_;
    std::shared_ptr<PortraitPanelEffect> effectPanelController_;
    std::vector<std::shared_ptr<DJRadioRolloverLatch>> loopChooserButtons_;
};
