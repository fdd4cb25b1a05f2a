// Set-up: the outlets, the frames the code gives, the actions bound in code.
#include "screens/portrait/PortraitController.h"

#include "foundation/timers/NXTargetAction.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/OutletNames.h"
#include "platform/ui/ScrollView.h"
#include "screens/effects/PortraitPanelEffect.h"
#include "screens/deck/DeckView.h"
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/utils/DJBankSelectButton.h"
#include "screens/utils/CustomPageControl.h"
#include "screens/utils/DJButtonBiHighlight.h"
#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "screens/utils/DJWidgetsLayout.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/knobs/UXKnob.h"
#include "widgets/knobs/UXKnobsLayout.h"
#include "widgets/styled/DJStyle.h"

using namespace platform::ui;
namespace Event = platform::ui::ControlEvent;

namespace {

// An action of the screen on a control, holding the screen weakly.
template <class M>
void bindAction(PortraitController& self, Control& control, unsigned events, M member) {
    // The control is held by the screen, so an action holding the screen strongly would form a
    // cycle and neither would be freed.
    std::weak_ptr<Object> weak = self.weak_from_this();
    control.addTarget(
        weak,
        [weak, member](Control& sender) {
            // The lock keeps the screen alive for the length of the call. If it is already gone,
            // the event is dropped.
            if (auto s = std::dynamic_pointer_cast<PortraitController>(weak.lock()))
                ((*s).*member)(sender);
        },
        events);
}

}  // namespace

PortraitController::~PortraitController() { releaseOutlets(); }

// Must run before the layout is loaded, since the loader finds classes, outlets and actions by the
// names registered here. The classes that the screen's layout uses are registered along with the
// screen itself.
void PortraitController::registerLayoutClasses() {
    registerUXKnobLayoutClasses();
    registerDJWidgetsLayoutClasses();
    registerDeckPanelsLayoutClasses();
    WaveformViewController::registerLayoutClasses();
    LayoutRegistry::registerClass<PortraitController>("PortraitController");
// The outlet's name becomes both the key in the layout and, capitalised, the setter's name, so
// each entry in the list must give both spellings.
#define ORBEL_OUTLET_REGISTRATION(T, name, Name) LayoutRegistry::registerOutlet(#name, &PortraitController::set##Name);
    ORBEL_PORTRAIT_OUTLETS(ORBEL_OUTLET_REGISTRATION)
#undef ORBEL_OUTLET_REGISTRATION
    LayoutRegistry::registerAction("onTrackSelect",
                                   static_cast<void (PortraitController::*)(Control&)>(&PortraitController::onTrackSelect));
    LayoutRegistry::registerAction("onModeChooser", &PortraitController::onModeChooser);
    LayoutRegistry::registerAction("onRecord", &PortraitController::onRecord);
    LayoutRegistry::registerAction("onModeClose", &PortraitController::onModeClose);
    // The name is overloaded, so the cast picks the form that takes the sending control;
    // onTrackSelect and onAdjustSubviewToggle need the same.
    LayoutRegistry::registerAction("onSync", static_cast<void (PortraitController::*)(Control&)>(&PortraitController::onSync));
    LayoutRegistry::registerAction(
        "onAdjustSubviewToggle",
        static_cast<void (PortraitController::*)(Control&)>(&PortraitController::onAdjustSubviewToggle));
}

void PortraitController::releaseOutlets() {
// Uses the same list as the registration, so an outlet added there is released here without
// further work.
#define ORBEL_OUTLET_RELEASE(T, name, Name) name##_.reset();
    ORBEL_PORTRAIT_OUTLETS(ORBEL_OUTLET_RELEASE)
#undef ORBEL_OUTLET_RELEASE
}

// The numbered steps depend on each other: the engine, the panels and the waveforms must be in
// place before the first deck selection, and the page is applied after it. Almost every outlet is
// tested, so a layout may leave some out.
void PortraitController::viewDidLoad() {
    // The shell knows a screen's turntables by the screens' common names.
    setDeckViewA(deckA_);
    setDeckViewB(deckB_);
    DJScreenController::viewDidLoad();
    auto self = std::static_pointer_cast<PortraitController>(shared_from_this());
    auto& screen = *view();

    // 1.
    mPageIndexForDeck_ = {-1, -1};
    if (meterVol_)
        meterVol_->setValue(0);
    // 2.
    engine_ = AppCenter::hasShared() ? AppCenter::shared().engine() : nullptr;
    // Events can come in from here on, before the panels and waveforms exist; the handlers test
    // for those.
    takeDelegates();
    // 3.
    if (trackSelectA_ && trackSelectB_)
        UXRadioSingle::setFamily({trackSelectA_, trackSelectB_});
    // 4.
    attachFxChooser();
    attachLoopsChooser();
    attachModeChooser();
    // Before the panels, which take their frame from deck A's view and are added above the deck
    // views.
    attachDecks();
    attachPanelsOverDecks();
    attachOtherPanels();
    // 5.
    if (motorButtonA_)
        bindAction(*this, *motorButtonA_, Event::ValueChanged, &PortraitController::onMotorButtonA);
    if (motorButtonB_)
        bindAction(*this, *motorButtonB_, Event::ValueChanged, &PortraitController::onMotorButtonB);
    if (frictionButtonA_)
        bindAction(*this, *frictionButtonA_, Event::ValueChanged, &PortraitController::onFrictionButtonA);
    if (frictionButtonB_)
        bindAction(*this, *frictionButtonB_, Event::ValueChanged, &PortraitController::onFrictionButtonB);
    // 6.
    waveformViewControllerA_ = std::make_shared<WaveformViewController>();
    // Both are made in code rather than loaded as outlets, and share the waveform container.
    // onTrackSelect shows one of them.
    waveformViewControllerB_ = std::make_shared<WaveformViewController>();
    for (auto const& w : {waveformViewControllerA_, waveformViewControllerB_}) {
        if (waveformView_)
            waveformView_->addSubview(w->view());
        // Makes a seek on either waveform arrive at waveformSetPosition, which lets through the
        // shown one only.
        w->setDelegate(this);
    }
    outlets::record(*this, "waveformViewControllerA", waveformViewControllerA_);
    outlets::record(*this, "waveformViewControllerB", waveformViewControllerB_);
    // 7.
    if (trackSelectA_)
        trackSelectA_->setOnFamilyTag(0);
    // Called by hand, so that the first selection does not depend on the radio sending an event
    // when its tag is set from code. It gives engineTrack_ its first value.
    onTrackSelect();
    // 8.
    for (auto const& d : {deckA_, deckB_})
        if (d)
            d->setScissorArea(kScissorArea);
    // 9.
    if (fxScrollView_ && fxScrollContent_) {
        fxScrollView_->addSubview(fxScrollContent_);
        // The scroll range is the content's own size; without it the view would have nothing to
        // scroll over.
        fxScrollView_->setContentSize(fxScrollContent_->bounds().size);
    }
    // 10.
    if (pitchKnob_) {
        bindAction(*this, *pitchKnob_, Event::ValueChanged, &PortraitController::onPitchKnobValueChanged);
        // Touch down and up are followed for this knob only, as its label shows the pitch change
        // while it is held and the tempo otherwise.
        bindAction(*this, *pitchKnob_, Event::TouchDown, &PortraitController::onPitchKnobTouchDown);
        bindAction(*this, *pitchKnob_, Event::TouchUpInside, &PortraitController::onPitchKnobTouchUp);
        // A double tap has its own action here, besides setting the value, so that a reset can be
        // told from an ordinary turn.
        pitchKnob_->setActionWhenDoubleClickedToReset(
            NXTargetAction::createWithTargetWithAction(self, &PortraitController::pitchWasReset));
        pitchKnob_->setDoubleTapDontTriggerLatest(true);
        pitchKnob_->setEnablePrecisionByDistance(true);
        // The middle, which updatePitchKnob maps to no change of pitch.
        pitchKnob_->setDoubleTapSetsValue(0.5f);
    }
    if (volumeKnob_) {
        bindAction(*this, *volumeKnob_, Event::ValueChanged, &PortraitController::onVolumeKnobValueChanged);
        volumeKnob_->setDoubleTapSetsValue(0.5f);
    }
    if (crossFaderKnob_) {
        bindAction(*this, *crossFaderKnob_, Event::ValueChanged, &PortraitController::onCrossFaderChanged);
        crossFaderKnob_->setDoubleTapSetsValue(0.5f);
    }
    using EqHandler = void (PortraitController::*)(Control&);
    // The three equaliser knobs differ only in their handler, so one loop binds them; a knob
    // missing from the layout is skipped.
    for (auto [knob, handler] : {std::pair<UXKnob*, EqHandler>{eqLow_.get(), &PortraitController::onEqLowValueChanged},
                                 {eqMid_.get(), &PortraitController::onEqMidValueChanged},
                                 {eqHigh_.get(), &PortraitController::onEqHighValueChanged}})
        if (knob) {
            bindAction(*this, *knob, Event::ValueChanged, handler);
            knob->setDoubleTapSetsValue(0.5f);
        }
    // 11.
    enableDocumentViews();
    updatePlayButtons();
    updateDeckDigitalDeck();
    // Gives the crossfader its first value and its enabled state, which depends on the output
    // mode.
    updateCrossFaderKnob();
    // 12.
    if (syncGlowImage_) {
        syncGlowImage_->setRotationSpeed(6.0f);
        // Comes after the selection in step 7 has set the glow and the button, so both begin at
        // rest here. The next sync event or deck selection sets them from the deck again.
        syncGlowImage_->setHidden(true);
    }
    if (syncButton_)
        syncButton_->setEnabled(false);
    // 13.
    if (modeCloseButton_)
        modeCloseButton_->setHidden(true);
    // The same state that page -1 gives, the one every deck starts with: the chooser is seen and
    // the modes container is not.
    if (modeChooserView_)
        modeChooserView_->setAlpha(1);
    if (modesContainerView_)
        modesContainerView_->setAlpha(0);
    if (modeChooserView_ && modesContainerView_) {
        // The chooser is laid over the container's place, so that the two can be swapped by alpha
        // alone.
        screen.addSubview(modeChooserView_);
        modeChooserView_->setFrame(modesContainerView_->frame());
    }
    // Adding the chooser to the screen put it above the close button, which would otherwise be
    // covered and miss its touches.
    if (modeCloseButton_)
        screen.bringSubviewToFront(*modeCloseButton_);
    // Run again though the selection already did so, since the views have been moved and reset in
    // between.
    applyPageAndViews();
    switchModeSubpanel();
    if (cueSet_)
        DJStyle::applyDJStyleImagesWithText(*cueSet_, "EMPTY");
    // 14.
    if (adjustSubView_) {
        // Starts closed; the opener's toggle shows it.
        adjustSubView_->setHidden(true);
        adjustSubView_->setFrame(kAdjustFrame);
    }
    if (adjustButtonInc_) {
        // The bend lasts as long as the finger is down, so start and stop are bound as a pair.
        bindAction(*this, *adjustButtonInc_, Event::TouchDown, &PortraitController::onAdjustButtonIncStart);
        // A cancelled touch ends the bend too, else it runs on to the top of the range.
        bindAction(*this, *adjustButtonInc_, Event::TouchUpInside | Event::TouchCancel,
             &PortraitController::onAdjustButtonIncStop);
    }
    if (adjustButtonDec_) {
        // Needs the cancel event for the same reason, with the bend running the other way.
        bindAction(*this, *adjustButtonDec_, Event::TouchDown, &PortraitController::onAdjustButtonDecStart);
        bindAction(*this, *adjustButtonDec_, Event::TouchUpInside | Event::TouchCancel,
             &PortraitController::onAdjustButtonDecStop);
    }
    // Acts at once on touch down and has no stop, unlike the two bend buttons; halving and tapping
    // work the same way.
    if (adjustButtonMul2_)
        bindAction(*this, *adjustButtonMul2_, Event::TouchDown, &PortraitController::onAdjustButtonMul2);
    if (adjustButtonDiv2_)
        bindAction(*this, *adjustButtonDiv2_, Event::TouchDown, &PortraitController::onAdjustButtonDiv2);
    if (adjustButtonTap_)
        bindAction(*this, *adjustButtonTap_, Event::TouchDown, &PortraitController::onAdjustButtonTap);
    // 15.
    if (hpPopupView_) {
        // Added after the other views and as large as the screen, so it lies over everything when
        // it is shown.
        screen.addSubview(hpPopupView_);
        hpPopupView_->setFrame(screen.bounds());
        hpPopupView_->setHidden(true);
    }
    if (deckHeadphones_) {
        // The button has two gestures: touch down acts at once, and keeping it down for one second
        // calls the hold action as well.
        deckHeadphones_->setTimerActionTargetWithSelectorWithinSeconds(self, &PortraitController::onDeckHeadphonesHold,
                                                                      1.0f);
        bindAction(*this, *deckHeadphones_, Event::TouchDown, &PortraitController::onDeckHeadphones);
    }
    // 16.
    if (effectPanelController_)
        effectPanelController_->setDelegate(this);
}

// Both decks get the same frame and start hidden; applyPageAndViews later shows the one for the
// shown deck.
void PortraitController::attachDecks() {
    for (auto const& v : {deckAView_, deckBView_})
        if (v) {
            v->setHidden(true);
            v->setFrame(kDeckViewFrame);
            view()->addSubview(v);
        }
    // The views are placed before this test, so that the screen keeps its layout even without a
    // shared center. Only the decks' physics are left unset then.
    if (!AppCenter::hasShared())
        return;
    if (deckA_)
        deckA_->setDeckPhisic(AppCenter::shared().deckPhisicA());
    if (deckB_)
        deckB_->setDeckPhisic(AppCenter::shared().deckPhisicB());
}

// Both bottom views share one frame and start hidden. applyPageAndViews shows the first of them.
void PortraitController::attachOtherPanels() {
    for (auto const& v : {bottom1View_, bottom2View_})
        if (v) {
            v->setHidden(true);
            v->setFrame(kBottomFrame);
            view()->addSubview(v);
        }
}

// Called at set-up and again at every activation, so that events come back to this screen if
// another receiver took them meanwhile.
void PortraitController::takeDelegates() {
    if (!engine_)
        return;
    // The list may hold empty entries, so each is tested before use.
    for (auto const& t : engine_->tracks())
        if (t)
            t->setDelegate(this);
    engine_->setDelegate(this);
}
