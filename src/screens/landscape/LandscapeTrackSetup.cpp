// The track's one-time set-up: binding to the deck, the menus and panels,
// the wiring of its controls and the analysis progress line.
#include "screens/landscape/LandscapeTrack.h"

#include "foundation/timers/NXTargetAction.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/OutletNames.h"
#include "platform/ui/View.h"
#include "screens/landscape/LandscapeController.h"
#include "screens/effects/LandscapePanelEffect.h"
#include "screens/landscape/LandscapeMenuCue.h"
#include "screens/landscape/LandscapeMenuFx.h"
#include "screens/landscape/LandscapeMenuSampler.h"
#include "screens/landscape/LandscapeMenuLoop.h"
#include "screens/landscape/LandscapeMenuPitch.h"
#include "screens/landscape/LandscapeMenuWave.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "screens/utils/DJGLImageRotating.h"
#include "screens/utils/DJGLRowSyncBlink.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/gl/UXGLSwitch.h"
#include "widgets/gl/UXGLView.h"
#include "widgets/knobs/UXKnob.h"

namespace Event = platform::ui::ControlEvent;
using platform::ui::Rect;

// Nothing is bound here: the set-up needs shared_from_this(), which works only once a shared_ptr
// owns the object. That work is done in setControllerAndIndex().
LandscapeTrack::LandscapeTrack() = default;

// The deck's delegate is cleared only if it is still this track, so a successor that has already
// registered stays connected. The pitch and wave menus were given this track during set-up and are
// told to let go of it, as they may be held elsewhere too.
LandscapeTrack::~LandscapeTrack() {
    if (auto deck = engineTrackRef_.lock(); deck && deck->delegate() == this)
        deck->setDelegate(nullptr);
    if (pitchMenuController_)
        pitchMenuController_->setLanscapeTrack(nullptr);
    if (waveMenuController_)
        waveMenuController_->setLandscapeDeck(nullptr);
}

LandscapeTrack::ViewPtr LandscapeTrack::screenView() const {
    return controller_ ? controller_->view() : nullptr;
}

// Index 0 is track A, so its partner is track B; any other index has track A as its partner. Null
// before a controller is set.
std::shared_ptr<LandscapeTrack> LandscapeTrack::otherLandscapeTrack() const {
    if (!controller_)
        return nullptr;
    return index_ != 0 ? controller_->trackA() : controller_->trackB();
}

// Meant to run once, on a track owned by a shared_ptr and with its buttons and views already in
// place: menus are positioned from those buttons, and a second call would add the targets and
// subviews again.
void LandscapeTrack::setControllerAndIndex(LandscapeController* controller, int index) {
    controller_ = controller;
    index_ = index;
    engine_ = AppCenter::shared().engine();
    auto const tracks = engine_ ? engine_->tracks() : std::vector<std::shared_ptr<AppEngineDeck>>{};
    // An index outside the engine's track list leaves the track without a deck instead of reading
    // past the end.
    engineTrackRef_ = index >= 0 && std::size_t(index) < tracks.size() ? tracks[std::size_t(index)] : nullptr;
    // A plain pointer taken from the weak reference. It does not keep the deck alive, so it is
    // valid only as long as the deck has another owner.
    engineTrack_ = engineTrackRef_.lock().get();

    wireControls();
    // The panels are made before the strip menus, so they come earlier in the screen's subviews,
    // and they exist by the time the FX and sampler menus are connected to them below.
    attachPanelsOverDecks();
    // The cast gives null when the menu could not be made or has another type, which is why each
    // menu is tested wherever it is used.
    cueMenuController_ = std::dynamic_pointer_cast<LandscapeMenuCue>(attachStripPanel("LandscapeMenuCue"));
    eqMenuController_ = std::dynamic_pointer_cast<LandscapeMenuEq>(attachStripPanel("LandscapeMenuEq"));
    fxMenuController_ = std::dynamic_pointer_cast<LandscapeMenuFx>(attachStripPanel("LandscapeMenuFx"));
    samplerMenuController_ = std::dynamic_pointer_cast<LandscapeMenuSampler>(attachStripPanel("LandscapeMenuSampler"));
    pitchMenuController_ = std::dynamic_pointer_cast<LandscapeMenuPitch>(attachStripPanel("LandscapeMenuPitch"));
    loopMenuController_ = std::dynamic_pointer_cast<LandscapeMenuLoop>(attachStripPanel("LandscapeMenuLoop"));
    waveMenuController_ = std::dynamic_pointer_cast<LandscapeMenuWave>(attachStripPanel("LandscapeMenuWave"));
    infoMenuController_ = std::dynamic_pointer_cast<LandscapeMenuInfo>(attachStripPanel("LandscapeMenuInfo"));
    if (chooserButton_)
        chooserPanelController_ = std::dynamic_pointer_cast<LandscapeMenuChooser>(
            attachStripPanelOverButton("LandscapeMenuChooser", *chooserButton_));

    auto self = std::static_pointer_cast<LandscapeTrack>(shared_from_this());
    if (chooserPanelController_) {
        // Scripted input names the chooser's buttons through it.
        platform::ui::outlets::record(*this, "chooserPanelController", chooserPanelController_);
        // Tag 0 is EQ in the mode tables, so the chooser starts with that button lit.
        if (auto const& first = chooserPanelController_->button(0))
            first->setOnFamilyTag(0);
        // Touching a button changes the mode at once; lifting the finger closes the chooser after
        // a delay.
        chooserPanelController_->setTouchedAction(NXTargetActionCategory::targetAction(self, &LandscapeTrack::onModeTouched));
        chooserPanelController_->setTouchUpAction(NXTargetActionCategory::targetAction(self, &LandscapeTrack::onModeTouchUp));
    }
    updateSubModeButton();

    if (syncGlowImage_) {
        syncGlowImage_->setRotationSpeed(6.0f);
        syncGlowImage_->setHidden(true);
    }
    if (syncButton_)
        syncButton_->setEnabled(false);
    ableSyncButtons();

    if (headphonesButton_) {
        // Holding for one second opens the popup. The normal action runs on touch down, so a press
        // that turns into a hold has already stepped the headphone send.
        headphonesButton_->setTimerActionTargetWithSelectorWithinSeconds(self, &LandscapeTrack::onDeckHeadphonesHold,
                                                                         1.0f);
        headphonesButton_->addTarget(self, [this](platform::ui::Control&) { onDeckHeadphones(); }, Event::TouchDown);
    }
    if (hpPopupView_)
        hpPopupView_->setHidden(true);
    if (hpPopupClose_)
        hpPopupClose_->addTarget(self, [this](platform::ui::Control&) { onHpPopupClose(); }, Event::TouchDown);
    if (hpPopupButton_)
        hpPopupButton_->addTarget(self, [this](platform::ui::Control&) { onHpPopupButton(); }, Event::TouchUpInside);

    if (eqMenuController_) {
        // Gives the three EQ knobs the same treatment: a double tap returns to the middle value
        // 0.5, and each change of value calls the member function passed in. A missing knob is
        // skipped.
        auto knob = [&](std::shared_ptr<UXKnob> const& k, void (LandscapeTrack::*action)()) {
            if (!k)
                return;
            k->setDoubleTapSetsValue(0.5f);
            k->addTarget(self, [this, action](platform::ui::Control&) { (this->*action)(); }, Event::ValueChanged);
        };
        knob(eqMenuController_->eqLow(), &LandscapeTrack::onEqLowValueChanged);
        knob(eqMenuController_->eqMid(), &LandscapeTrack::onEqMidValueChanged);
        knob(eqMenuController_->eqHigh(), &LandscapeTrack::onEqHighValueChanged);
    }
    updateEqKnobs();
    updateMediaInfo();
    if (cueMenuController_)
        cueMenuController_->refreshCuesStatus();

    if (fxMenuController_)
        fxMenuController_->setEffectEditor(effectPanelController_);
    // The bank and utility buttons sit in the strip menu, but the panel works with them, so they
    // are handed over once both exist.
    if (samplerPanelController_ && samplerMenuController_) {
        auto& panel = *samplerPanelController_;
        auto const& menu = *samplerMenuController_;
        panel.setSamplerBankSelect0(menu.samplerBankSelect0());
        panel.setSamplerBankSelect1(menu.samplerBankSelect1());
        panel.setSamplerBankSelect2(menu.samplerBankSelect2());
        panel.setSamplerBankSelect3(menu.samplerBankSelect3());
        panel.setSamplerUtilsBrowser(menu.samplerUtilsBrowser());
        panel.setSamplerUtilsEmpty(menu.samplerUtilsEmpty());
        panel.setSamplerUtilsLoop(menu.samplerUtilsLoop());
        panel.setSamplerUtilsRecord(menu.samplerUtilsRecord());
    }
    if (samplerPanelController_) {
        samplerPanelController_->setDelegate(this);
        samplerPanelController_->inputXSyncModeChanged();
    }
    if (effectPanelController_)
        effectPanelController_->setDelegate(this);

    if (pitchKnob_)
        pitchKnob_->addTarget(self, [this](platform::ui::Control&) { onSamplePitchValueChanged(); },
                              Event::ValueChanged);
    enableDocumentViews();
    updateDeckDigitalDeck();
    createProgressLine();
    // These two menus get a reference back to the track; the destructor takes it away again.
    if (pitchMenuController_)
        pitchMenuController_->setLanscapeTrack(self);
    if (waveMenuController_)
        waveMenuController_->setLandscapeDeck(self);
    if (bpmXSyncLabel_)
        bpmXSyncLabel_->setText("");
    // On screens with scale 2 the meter moves one point left and up and keeps its size: an origin
    // of (10, 20) becomes (9, 19).
    if (meter_ && UXGLView::deviceOrScreenScale() == 2.0f) {
        Rect f = meter_->frame();
        meter_->setFrame({f.x() - 1, f.y() - 1, f.width(), f.height()});
    }
}

void LandscapeTrack::wireControls() {
    auto self = std::static_pointer_cast<LandscapeTrack>(shared_from_this());
    if (motorButton_)
        motorButton_->addTarget(self, [this](platform::ui::Control& c) { onMotor(c); }, Event::ValueChanged);
    if (frictionButton_)
        frictionButton_->addTarget(self, [this](platform::ui::Control& c) { onFriction(c); }, Event::ValueChanged);
    if (volumeKnob_) {
        volumeKnob_->addTarget(self, [this](platform::ui::Control&) { onVolumeKnobValueChanged(); },
                               Event::ValueChanged);
        volumeKnob_->setDoubleTapSetsValue(0.5f);
    }
}

// Makes the sampler and effect panels hidden and with the frame of the deck's area, so they cover
// the turntable when updateSubModeButton() shows them.
void LandscapeTrack::attachPanelsOverDecks() {
    // The panel type is deduced from the field, so the cast always matches it. If the layout is
    // missing or of another type, the field stays null and nothing is added to the screen.
    auto make = [&]<class Panel>(char const* name, std::shared_ptr<Panel>& field) {
        field = std::dynamic_pointer_cast<Panel>(platform::ui::LayoutRegistry::make(name));
        if (!field)
            return;
        auto const& panel = field;
        // The deck is set before view() is asked for, so a panel that builds its view on demand
        // already knows its deck.
        panel->setEngineTrack(engineTrackRef_.lock());
        auto v = panel->view();
        v->setHidden(true);
        if (subViewModeDeck_)
            v->setFrame(subViewModeDeck_->frame());
        if (auto screen = screenView())
            screen->addSubview(v);
    };
    make("LandscapePanelSampler", samplerPanelController_);
    make("LandscapePanelEffect", effectPanelController_);
}

// The strip menus are placed above the strip-menu switch. Without that switch there is no position
// for them, so none is made.
LandscapeTrack::MenuPtr LandscapeTrack::attachStripPanel(std::string const& className) {
    if (!subModeSelectButton_)
        return nullptr;
    return attachStripPanelOverButton(className, *subModeSelectButton_);
}

LandscapeTrack::MenuPtr LandscapeTrack::attachStripPanelOverButton(std::string const& className,
                                                                  platform::ui::View const& button) {
    if (!platform::ui::LayoutRegistry::hasClass(className))
        return nullptr;
    auto menu = std::dynamic_pointer_cast<ETViewController>(platform::ui::LayoutRegistry::make(className));
    if (!menu)
        return nullptr;
    menu->setEngineTrack(engineTrackRef_.lock());
    auto v = menu->view();
    v->setHidden(true);
    if (auto screen = screenView())
        screen->addSubview(v);
    // The button's frame is used as if it were in the screen view's coordinates, which holds only
    // while the button's parent shares the screen's origin.
    Rect const b = button.frame();
    float const w = v->frame().width(), h = v->frame().height();
    // Centres the menu on the button: a button at x 100 and 40 wide with a menu 200 wide gives 100
    // + 20 - 100 = 20, or 19 on the second track.
    float x = b.x() + b.width() / 2 - w / 2;
    if (index_ != 0)
        x -= 1;
    // The menu's lower edge reaches 12 points below the button's top: with the button at y 300 and
    // a menu 50 high, y is 262 and the menu ends at 312.
    v->setFrame({x, b.y() - h + 12, w, h});
    return menu;
}

// Needs the deck image as parent. The test of progressBack_ keeps a repeated call from adding a
// second line.
void LandscapeTrack::createProgressLine() {
    if (!deckImage_ || progressBack_)
        return;
    Rect const bounds = deckImage_->bounds();
    float const W = bounds.width(), H = bounds.height();
    // Inset 10 points on both sides and near the bottom edge: an image of 300 by 200 gets a line
    // at (10, 197), 280 wide and 1 high.
    progressBack_ = std::make_shared<platform::ui::View>(Rect{10, H - 3, W - 20, 1});
    progressBack_->setBackgroundColor(platform::ui::Color{0.5f, 0.5f, 0.5f, 1});
    // Stays invisible until setProgressLevel() gets a level other than 0. The red line and the
    // label are its children, so they appear and fade with it.
    progressBack_->setAlpha(0);
    progressLine_ = std::make_shared<platform::ui::View>(progressBack_->bounds());
    progressLine_->setBackgroundColor(platform::ui::Color{1, 0, 0, 1});
    progressBack_->addSubview(progressLine_);
    deckImage_->addSubview(progressBack_);
    // Lies above the line, from 11 to 2 points over its top. That is outside the parent's bounds,
    // so the label shows only as long as progressBack_ does not clip its subviews.
    auto label = std::make_shared<platform::ui::Label>(Rect{0, -11, progressBack_->bounds().width(), 9});
    label->setFont(platform::ui::Font::systemFontOfSize(8));
    label->setText("Analyzing");
    label->setTextAlignment(platform::ui::TextAlignment::Right);
    label->setTextColor(platform::ui::Color{0.5f, 0.5f, 0.5f, 1});
    label->setBackgroundColor(platform::ui::Color{0, 0, 0, 0});
    progressBack_->addSubview(label);
}
