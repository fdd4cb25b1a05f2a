// The landscape screen's classes, outlets and actions for its layout files.
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollView.h"
#include "screens/deck/DeckView.h"
#include "screens/effects/DeckPanelsLayout.h"
#include "screens/effects/LandscapePanelEffect.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "screens/landscape/LandscapeController.h"
#include "screens/landscape/LandscapeMenuCue.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeMenuWave.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "screens/landscape/LandscapeTrack.h"
#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "screens/utils/DJWidgetsLayout.h"
#include "screens/waveform/WaveformViewController.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/knobs/UXKnob.h"
#include "widgets/knobs/UXKnobsLayout.h"
#include "widgets/knobs/UXLevel.h"
#include "widgets/knobs/UXLevelCursor.h"

#include <utility>

namespace {

using platform::ui::Control;
using platform::ui::LayoutRegistry;

// Registers one numbered outlet for each index in the sequence, named by the stem with the index
// added: "cueSelect" with a sequence of 4 gives cueSelect0, cueSelect1, cueSelect2 and cueSelect3.
// The setter maker gets each index as an integral_constant, because the index must be a
// compile-time constant to serve as the template argument of a setter such as setCueSelectAt.
template <class T, std::size_t... I>
void indexedOutlets(char const* stem, std::index_sequence<I...>, auto setter) {
    (LayoutRegistry::registerOutlet(std::string(stem) + std::to_string(I), setter(std::integral_constant<int, I>{})),
     ...);
}

// Gives the loader the track's class name, then its setters and handlers by name. The strings are
// the contract with the layout files: renaming one here without the files, or the other way round,
// breaks the link, and the compiler can't notice since they are plain text.
void registerTrack() {
    using T = LandscapeTrack;
    LayoutRegistry::registerClass<T>("LandscapeTrack");
    LayoutRegistry::registerOutlet("deck", &T::setDeck);
    LayoutRegistry::registerOutlet("motorButton", &T::setMotorButton);
    LayoutRegistry::registerOutlet("frictionButton", &T::setFrictionButton);
    LayoutRegistry::registerOutlet("meter", &T::setMeter);
    LayoutRegistry::registerOutlet("volumeKnob", &T::setVolumeKnob);
    // The pitch menu registers an outlet called pitchKnob too, and bpmLabel is also used twice. A
    // call passes just the name and the member pointer, so the pointer's type is what tells the
    // classes apart.
    LayoutRegistry::registerOutlet("pitchKnob", &T::setPitchKnob);
    LayoutRegistry::registerOutlet("chooserButton", &T::setChooserButton);
    LayoutRegistry::registerOutlet("headphonesButton", &T::setHeadphonesButton);
    LayoutRegistry::registerOutlet("syncButton", &T::setSyncButton);
    LayoutRegistry::registerOutlet("songBrowserButton", &T::setSongBrowserButton);
    LayoutRegistry::registerOutlet("syncGlowImage", &T::setSyncGlowImage);
    LayoutRegistry::registerOutlet("deckImage", &T::setDeckImage);
    LayoutRegistry::registerOutlet("pitchLabel", &T::setPitchLabel);
    LayoutRegistry::registerOutlet("subModeSelectButton", &T::setSubModeSelectButton);
    LayoutRegistry::registerOutlet("subViewModeDeck", &T::setSubViewModeDeck);
    LayoutRegistry::registerOutlet("hpPopupView", &T::setHpPopupView);
    LayoutRegistry::registerOutlet("hpPopupButton", &T::setHpPopupButton);
    LayoutRegistry::registerOutlet("hpPopupClose", &T::setHpPopupClose);
    LayoutRegistry::registerOutlet("loadActivity", &T::setLoadActivity);
    LayoutRegistry::registerOutlet("bpmXSyncLabel", &T::setBpmXSyncLabel);
    LayoutRegistry::registerOutlet("bpmLabel", &T::setBpmLabel);
    LayoutRegistry::registerOutlet("bpmUnitLabel", &T::setBpmUnitLabel);
    // Actions are handlers a control in the layout can name as its target, whereas the outlets
    // above hand objects to the track.
    LayoutRegistry::registerAction("onShowMusicLibrary", &T::onShowMusicLibrary);
    LayoutRegistry::registerAction("onSync", &T::onSync);
    LayoutRegistry::registerAction("onToggleChooser", &T::onToggleChooser);
    LayoutRegistry::registerAction("onSubModeSelect", &T::onSubModeSelect);
}

void registerMenus() {
    // The panels and strip menus a track makes by class name.
    LayoutRegistry::registerClass<LandscapePanelSampler>("LandscapePanelSampler");
    LayoutRegistry::registerClass<LandscapePanelEffect>("LandscapePanelEffect");
    // Just the class is registered here; the outlets fxScroller and fxContents of this menu are
    // registered by its own registerLayoutClasses.
    LayoutRegistry::registerClass<LandscapeMenuFx>("LandscapeMenuFx");
    LayoutRegistry::registerClass<LandscapeMenuSampler>("LandscapeMenuSampler");

    LayoutRegistry::registerClass<LandscapeMenuEq>("LandscapeMenuEq");
    LayoutRegistry::registerOutlet("eqLow", &LandscapeMenuEq::setEqLow);
    LayoutRegistry::registerOutlet("eqMid", &LandscapeMenuEq::setEqMid);
    LayoutRegistry::registerOutlet("eqHigh", &LandscapeMenuEq::setEqHigh);

    LayoutRegistry::registerClass<LandscapeMenuInfo>("LandscapeMenuInfo");
    LayoutRegistry::registerOutlet("infoAlbumArt", &LandscapeMenuInfo::setInfoAlbumArt);
    LayoutRegistry::registerOutlet("infoAlbumText", &LandscapeMenuInfo::setInfoAlbumText);

    LayoutRegistry::registerClass<LandscapeMenuChooser>("LandscapeMenuChooser");
    // Makes button0 to button7. The lambda ignores the value of i and reads the index from its
    // type, which picks the setButtonAt instance for that slot.
    indexedOutlets<LandscapeMenuChooser>("button", std::make_index_sequence<8>{},
                                         [](auto i) { return &LandscapeMenuChooser::setButtonAt<decltype(i)::value>; });
    LayoutRegistry::registerOutlet("loopActiveLight", &LandscapeMenuChooser::setLoopActiveLight);
    LayoutRegistry::registerOutlet("fxActiveLight", &LandscapeMenuChooser::setFxActiveLight);

    LayoutRegistry::registerClass<LandscapeMenuCue>("LandscapeMenuCue");
    // Makes cueSelect0 to cueSelect3, matching the four slots of the menu's array. A longer
    // sequence would register setters whose index is past the end, and at() would throw when one
    // is called.
    indexedOutlets<LandscapeMenuCue>("cueSelect", std::make_index_sequence<4>{},
                                     [](auto i) { return &LandscapeMenuCue::setCueSelectAt<decltype(i)::value>; });
    LayoutRegistry::registerOutlet("cueSet", &LandscapeMenuCue::setCueSet);
    // One action serves the four cue buttons: the handler tells them apart by the sender's tag, so
    // the layout has to tag them 0 to 3.
    LayoutRegistry::registerAction("cueSelected", &LandscapeMenuCue::cueSelected);

    using P = LandscapeMenuPitch;
    LayoutRegistry::registerClass<P>("LandscapeMenuPitch");
    // Registered by name so that a layout can ask for this button type. It derives from UXButton
    // and therefore fits the adjustButton outlets below, while a plain UXButton there would lack
    // its handling of cancelled touches.
    LayoutRegistry::registerClass<LandscapeBendButton>("LandscapeBendButton");
    LayoutRegistry::registerOutlet("pitchKnob", &P::setPitchKnob);
    LayoutRegistry::registerOutlet("level", &P::setLevel);
    // The two views take turns on the same spot: the menu gives the first the frame of the second
    // and shows one while hiding the other.
    LayoutRegistry::registerOutlet("adjustSubView", &P::setAdjustSubView);
    LayoutRegistry::registerOutlet("nonAdjustSubView", &P::setNonAdjustSubView);
    LayoutRegistry::registerOutlet("adjustButtonOpener", &P::setAdjustButtonOpener);
    LayoutRegistry::registerOutlet("adjustButtonCloser", &P::setAdjustButtonCloser);
    LayoutRegistry::registerOutlet("adjustButtonInc", &P::setAdjustButtonInc);
    LayoutRegistry::registerOutlet("adjustButtonDec", &P::setAdjustButtonDec);
    LayoutRegistry::registerOutlet("adjustButtonMul2", &P::setAdjustButtonMul2);
    LayoutRegistry::registerOutlet("adjustButtonDiv2", &P::setAdjustButtonDiv2);
    LayoutRegistry::registerOutlet("adjustButtonTap", &P::setAdjustButtonTap);
    LayoutRegistry::registerOutlet("adjustButtonTapLabel1", &P::setAdjustButtonTapLabel1);
    // The tap handler writes the measured tempo into this second label and leaves the text of the
    // first alone.
    LayoutRegistry::registerOutlet("adjustButtonTapLabel2", &P::setAdjustButtonTapLabel2);
    LayoutRegistry::registerOutlet("bpmLabel", &P::setBpmLabel);

    LayoutRegistry::registerClass<LandscapeMenuLoop>("LandscapeMenuLoop");
    // The same two names as in the effects menu, here bound to the loop menu's setters. The layout
    // supplies the scroll view and the view to scroll; the loop buttons themselves are made in
    // code by attachLoopsChooser.
    LayoutRegistry::registerOutlet("fxScroller", &LandscapeMenuLoop::setFxScroller);
    LayoutRegistry::registerOutlet("fxContents", &LandscapeMenuLoop::setFxContents);

    LayoutRegistry::registerClass<LandscapeMenuWave>("LandscapeMenuWave");
    LayoutRegistry::registerOutlet("waveArea", &LandscapeMenuWave::setWaveArea);
}

}  // namespace

// Call this before loading the screen's layout, since the loader finds classes, outlets and
// actions by the names registered here. It starts with the shared widgets, then adds the
// controller, and leaves the track and the menus to the two helpers above.
void registerLandscapeLayoutClasses() {
    // The widgets the screen's files use.
    registerUXKnobLayoutClasses();
    registerDJWidgetsLayoutClasses();
    registerDeckPanelsLayoutClasses();
    WaveformViewController::registerLayoutClasses();
    using C = LandscapeController;
    LayoutRegistry::registerClass<C>("LandscapeController");
    // Both tracks are of the same class, so the outlet name alone decides which side a track in
    // the layout becomes.
    LayoutRegistry::registerOutlet("trackA", &C::setTrackA);
    LayoutRegistry::registerOutlet("trackB", &C::setTrackB);
    LayoutRegistry::registerOutlet("crossFaderKnob", &C::setCrossFaderKnob);
    LayoutRegistry::registerOutlet("recordButton", &C::setRecordButton);
    // Of the handlers declared in LandscapeController, these three are open to layouts by name;
    // onCrossFaderChanged and onRecordTouched are not registered here.
    LayoutRegistry::registerAction("onShowHelp", &C::onShowHelp);
    LayoutRegistry::registerAction("onShowInfo", &C::onShowInfo);
    LayoutRegistry::registerAction("onShowSettings", &C::onShowSettings);
    registerTrack();
    registerMenus();
}
