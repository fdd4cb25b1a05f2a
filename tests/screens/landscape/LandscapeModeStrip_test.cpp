// The tracks' mode strip on the real model: choosing modes through the
// chooser, the two switches, one pads deck, the motor switch in the digital
// look, and the headphone button with its popup.
#include "screens/landscape/LandscapeSupport.h"

#include "model/center/AppCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/effects/LandscapePanelEffect.h"
#include "screens/landscape/LandscapeStripMenus.h"
#include "screens/sampler/LandscapePanelSampler.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/gl/UXGLSwitch.h"

#include <gtest/gtest.h>

#include <string>

using landscape_test::LandscapeRig;

namespace {

// These are the numbers that the chooser's buttons, currentMode() and menuOfMode() share. The
// names table further down spells out all eight, from 0 to 7.
constexpr int kEq = 0, kPads = 2, kFx = 3, kWave = 7;

// A picture of the art, which must be there.
std::shared_ptr<platform::ui::Image> art(std::string const& name) {
    // The tests compare pictures as shared pointers, so a match means the same Image object, not
    // merely equal pixels. The check for null matters: a misspelt name would otherwise compare
    // equal to a button that has no picture at all.
    auto image = platform::ui::Image::named(name);
    EXPECT_TRUE(image) << name;
    return image;
}

struct ModeRig : LandscapeRig {
    void tapCentre(platform::ui::View const& v) { tap(v, centre(v)); }
    // The chooser opened by its switch, a mode's button touched, the delay run.
    void choose(LandscapeTrack& t, int mode) {
        // A touch toggles the switch, so it is touched only while off. If a test left the chooser
        // open, a second touch would close it before the mode button could be reached.
        if (t.chooserButton()->value() == 0)
            tapCentre(*t.chooserButton());
        // A failed ASSERT leaves only this helper. The calling test carries on, in whatever mode
        // the track had before.
        ASSERT_FALSE(chooserView(t).isHidden());
        tapCentre(*t.chooserPanelController()->button(mode));
        // The mode changes on the touch itself, but the chooser closes only after the delay. The
        // extra 0.01 s takes the clock past that point, so callers find the chooser closed.
        rig.step(LandscapeTrack::kModeTouchUpDelay + 0.01);
    }
    static platform::ui::View& chooserView(LandscapeTrack& t) { return *t.chooserPanelController()->view(); }
    static bool menuOpen(LandscapeTrack& t, int mode) { return !t.menuOfMode(mode)->view()->isHidden(); }
    static int openMenus(LandscapeTrack& t) {
        int n = 0;
        // Each bool adds 0 or 1. The menu pointer is not checked for null, so all eight modes must
        // have a menu, including the two whose panels cover the deck.
        for (int m = 0; m < 8; ++m)
            n += menuOpen(t, m);
        return n;
    }
    static std::shared_ptr<platform::ui::Image> picture(platform::ui::Button const& b) {
        return b.imageForState(platform::ui::ControlState::Normal);
    }
};

TEST(LandscapeModeStrip, PadsOnOneDeckSendTheOtherBackToEqWithItsStripClosed) {
    ModeRig s;
    auto& a = s.trackA();
    auto& b = s.trackB();
    s.choose(a, kPads);
    ASSERT_EQ(a.currentMode(), kPads);
    // A's chooser open again when B chooses the pads: it must close too.
    s.tapCentre(*a.chooserButton());
    ASSERT_FALSE(ModeRig::chooserView(a).isHidden());
    s.choose(b, kPads);

    EXPECT_EQ(a.currentMode(), kEq);
    EXPECT_EQ(a.chooserButton()->value(), 0);
    // Being sent back to EQ must not open the EQ strip menu. Touching the EQ button does open it,
    // and then this switch reads 1.
    EXPECT_EQ(a.subModeSelectButton()->value(), 0);
    // None of A's mode buttons was touched for this change, so the chooser's marked button has to
    // be brought back to EQ along with the mode.
    EXPECT_EQ(a.chooserPanelController()->button(0)->getFamilyTagOn(), kEq);
    EXPECT_TRUE(ModeRig::chooserView(a).isHidden());
    EXPECT_EQ(ModeRig::openMenus(a), 0);
    EXPECT_TRUE(a.samplerPanelController()->view()->isHidden());
    EXPECT_FALSE(a.deck()->isHidden());
    EXPECT_EQ(ModeRig::picture(*a.subModeSelectButton()), art("Horiz_Buts_EQOff"));

    EXPECT_EQ(b.currentMode(), kPads);
    EXPECT_FALSE(b.samplerPanelController()->view()->isHidden());
    // The pads panel takes exactly the place of the deck's mode subview. The views in the list
    // below would otherwise show in or around it, so they must all be hidden.
    EXPECT_EQ(b.samplerPanelController()->view()->frame(), b.subViewModeDeck()->frame());
    for (platform::ui::View* v : {static_cast<platform::ui::View*>(b.motorButton().get()),
                                  static_cast<platform::ui::View*>(b.songBrowserButton().get()),
                                  static_cast<platform::ui::View*>(b.bpmLabel().get()),
                                  static_cast<platform::ui::View*>(b.bpmUnitLabel().get()),
                                  static_cast<platform::ui::View*>(b.deckImage().get()),
                                  static_cast<platform::ui::View*>(b.deck().get())})
        EXPECT_TRUE(v->isHidden());
    EXPECT_EQ(ModeRig::picture(*b.subModeSelectButton()), art("Horiz_Buts_PadsOff"));
}

TEST(LandscapeModeStrip, EachModeOpensItsStripMenuAfterTheDelayExceptTheCoveringOnes) {
    ModeRig s;
    auto& t = s.trackA();
    std::string const names[8] = {"EQ", "Info", "Pads", "FX", "Loop", "Cue", "BPM", "Wave"};
    // A new track starts in mode 0, so the order begins elsewhere and ends with EQ, which makes
    // every round a real change. Pads and FX are each followed by an ordinary mode, which shows
    // that the covering panel goes away and the deck comes back.
    for (int mode : {4, kPads, 1, kFx, 5, 6, kWave, kEq}) {
        SCOPED_TRACE(mode);
        // The previous round ended with the chooser closed, so this touch opens it. choose() is
        // not used here because it would run the whole delay at once and hide the moment just
        // before the closing.
        s.tapCentre(*t.chooserButton());
        s.tapCentre(*t.chooserPanelController()->button(mode));
        // The mode is already set before any time passes. Only the closing of the chooser and the
        // opening of the strip menu wait.
        EXPECT_EQ(t.currentMode(), mode);
        s.rig.step(LandscapeTrack::kModeTouchUpDelay - 0.05);
        EXPECT_FALSE(ModeRig::chooserView(t).isHidden()) << "closed before the delay";
        // The two steps add up to the delay plus 0.01 s, so the closing falls between the two
        // checks.
        s.rig.step(0.06);
        EXPECT_TRUE(ModeRig::chooserView(t).isHidden());
        EXPECT_EQ(t.chooserButton()->value(), 0);
        // Pads and FX show a panel in place of the deck. They leave the strip switch off and open
        // no strip menu.
        bool const covers = mode == kPads || mode == kFx;
        EXPECT_EQ(t.subModeSelectButton()->value(), covers ? 0 : 1);
        // A count of one together with the next check proves that the open menu belongs to this
        // mode and that the previous mode's menu has closed.
        EXPECT_EQ(ModeRig::openMenus(t), covers ? 0 : 1);
        EXPECT_EQ(ModeRig::menuOpen(t, mode), !covers);
        EXPECT_EQ(t.samplerPanelController()->view()->isHidden(), mode != kPads);
        EXPECT_EQ(t.effectPanelController()->view()->isHidden(), mode != kFx);
        EXPECT_EQ(t.deck()->isHidden(), covers);
        EXPECT_EQ(ModeRig::picture(*t.subModeSelectButton()), art("Horiz_Buts_" + names[mode] + "Off"));
        EXPECT_EQ(t.subModeSelectButton()->imageForState(platform::ui::ControlState::Highlighted),
                  art("Horiz_Buts_" + names[mode] + "On"));
    }
}

TEST(LandscapeModeStrip, TheChooserSwitchAndTheStripSwitchAreNeverOnTogether) {
    ModeRig s;
    auto& t = s.trackB();
    // Wave is not a covering mode, so choosing it leaves its strip menu open, and there is
    // something for the chooser to close.
    s.choose(t, kWave);
    ASSERT_TRUE(ModeRig::menuOpen(t, kWave));
    s.tapCentre(*t.chooserButton());  // chooser on closes the strip menu
    EXPECT_EQ(t.subModeSelectButton()->value(), 0);
    EXPECT_EQ(ModeRig::openMenus(t), 0);
    EXPECT_FALSE(ModeRig::chooserView(t).isHidden());
    s.tapCentre(*t.subModeSelectButton());  // strip on closes the chooser
    EXPECT_EQ(t.chooserButton()->value(), 0);
    EXPECT_TRUE(ModeRig::chooserView(t).isHidden());
    EXPECT_TRUE(ModeRig::menuOpen(t, kWave));
    s.tapCentre(*t.subModeSelectButton());  // and off again
    // Switching the strip off leaves both closed; the chooser does not come back in its place.
    EXPECT_EQ(ModeRig::openMenus(t), 0);
    EXPECT_TRUE(ModeRig::chooserView(t).isHidden());
}

TEST(LandscapeModeStrip, TheMotorSwitchStaysHiddenInTheDigitalLookWhateverTheMode) {
    ModeRig s;
    auto& t = s.trackA();
    auto& center = *s.rig.model.center;
    center.setDigitalDeckMode(1);
    // The look is stored in the model, and the screen is then told to take it over. The same pair
    // of calls is needed below when the look changes back.
    s.screen->updateDeckDigitalDeck();
    ASSERT_TRUE(t.motorButton()->isHidden());
    // An ordinary mode shows the deck's controls again. The song browser button proves that this
    // happened, while the motor switch stays hidden for the look's sake.
    s.choose(t, 4);
    EXPECT_TRUE(t.motorButton()->isHidden());
    EXPECT_FALSE(t.songBrowserButton()->isHidden());
    s.choose(t, kPads);
    // Two conditions hide the motor switch, the digital look and the pads. Removing one while the
    // other holds must not show it; it returns only with the later change to mode 6.
    center.setDigitalDeckMode(0);
    s.screen->updateDeckDigitalDeck();
    EXPECT_TRUE(t.motorButton()->isHidden()) << "the vinyl look does not show it over the pads";
    s.choose(t, 6);
    EXPECT_FALSE(t.motorButton()->isHidden());
}

TEST(LandscapeModeStrip, ThePadsAreDrawnOverTheTurntableOnlyInThePadsMode) {
    ModeRig s;
    auto& t = s.trackB();
    // The first pad's number, in window points: the pads' red figures.
    auto redInFirstPad = [&] {
        // A new frame is drawn first, so that the probe sees the current mode and not the picture
        // from before the change.
        s.rig.frame();
        auto const& panel = *t.samplerPanelController()->view();
        // The rectangle is in the panel's own coordinates, and a null target view converts it to
        // the window's. The panel is asked even while hidden, so the same spot is compared in both
        // modes.
        return s.rig.probe(panel.convertRectToView({4, 4, 30, 30}, nullptr), {230, 20, 20}, 60);
    };
    EXPECT_EQ(redInFirstPad(), 0) << "mode 0 shows the turntable";
    s.choose(t, kPads);
    EXPECT_GT(redInFirstPad(), 0.05);
    s.choose(t, kEq);
    EXPECT_EQ(redInFirstPad(), 0);
}

// --- headphones ---------------------------------------------------------------------

struct HeadphoneCase {
    bool pads;
    // The send goes to whichever of the pads or the deck the row is about. hpPadsDeck names the
    // side the pads are heard on: 0 is A and 1 is B.
    int output, send, hpPadsDeck;
    char const* button;
    bool enabled;
    char const* popup;  // in output mode 2 with the pads; "" where it is left alone
};

TEST(LandscapeModeStrip, TheHeadphoneButtonFollowsThePadsTheOutputModeAndTheSend) {
    // Without the pads the button is usable only in output mode 0; with them, in modes 0 and 2. A
    // disabled button shows the Off picture even when the send is 1. In mode 2 the button names
    // the current side and the popup offers the other one, both with the same On or Off.
    HeadphoneCase const cases[] = {
        {false, 0, 0, 0, "Horiz_Buts_HeadphonesNoArrowOff", true, ""},
        {false, 0, 1, 0, "Horiz_Buts_HeadphonesNoArrowOn", true, ""},
        {false, 1, 1, 0, "Horiz_Buts_HeadphonesNoArrowOff", false, ""},
        {false, 2, 1, 1, "Horiz_Buts_HeadphonesNoArrowOff", false, ""},
        {true, 0, 0, 0, "Horiz_Buts_HeadphonesNoArrowOff", true, ""},
        {true, 0, 1, 1, "Horiz_Buts_HeadphonesNoArrowOn", true, ""},
        {true, 1, 1, 0, "Horiz_Buts_HeadphonesNoArrowOff", false, ""},
        {true, 2, 0, 0, "Horiz_Buts_HP_A_Off", true, "Horiz_Buts_HP_B_Off"},
        {true, 2, 1, 0, "Horiz_Buts_HP_A_On", true, "Horiz_Buts_HP_B_On"},
        {true, 2, 0, 1, "Horiz_Buts_HP_B_Off", true, "Horiz_Buts_HP_A_Off"},
        {true, 2, 1, 1, "Horiz_Buts_HP_B_On", true, "Horiz_Buts_HP_A_On"},
        {true, 2, 1, 5, "Horiz_Buts_HP_A_On", true, "Horiz_Buts_HP_B_On"},  // out of range: deck A's side
    };
    ModeRig s;
    auto& t = s.trackB();
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "pads " << c.pads << " output " << c.output << " send " << c.send
                                        << " hpPadsDeck " << c.hpPadsDeck);
        // The rows are grouped by mode, so the mode is changed just once, at the first row with
        // the pads.
        if ((t.currentMode() == kPads) != c.pads)
            s.choose(t, c.pads ? kPads : kEq);
        s.engine().setOutputMode(c.output);
        s.engine().setHpPadsDeck(c.hpPadsDeck);
        // The send that should not count gets the opposite value. For a pads row with send 1, the
        // sampler gets 1 and deck B gets 0, so reading the wrong one would give the wrong picture.
        s.engine().setSamplerHeadphoneSend(c.pads ? c.send : 1 - c.send);  // the other send must not count
        s.deckB().setHeadphoneSend(c.pads ? 1 - c.send : c.send);
        // A marker picture is put on the popup's button, so rows with an empty popup name can show
        // that the update left it alone. Without it, a picture from an earlier row could remain
        // there.
        t.hpPopupButton()->setImage(platform::ui::Image::named("Horiz_Buts_SmallOff"),
                                    platform::ui::ControlState::Normal);
        t.deckHeadphonesImagesUpdate();
        EXPECT_EQ(ModeRig::picture(*t.headphonesButton()), art(c.button));
        EXPECT_EQ(t.headphonesButton()->isEnabled(), c.enabled);
        EXPECT_EQ(ModeRig::picture(*t.hpPopupButton()), art(*c.popup ? c.popup : "Horiz_Buts_SmallOff"));
    }
}

TEST(LandscapeModeStrip, TouchingTheHeadphoneButtonTogglesTheDeckOrThePadsSend) {
    ModeRig s;
    auto& t = s.trackA();
    // In output mode 0 the button takes touches both with and without the pads, so one setting
    // serves the whole test.
    s.engine().setOutputMode(0);
    s.tapCentre(*t.headphonesButton());
    EXPECT_EQ(s.deckA().headphoneSend(), 1);
    EXPECT_EQ(s.engine().samplerHeadphoneSend(), 0);
    EXPECT_EQ(ModeRig::picture(*t.headphonesButton()), art("Horiz_Buts_HeadphonesNoArrowOn"));
    s.choose(t, kPads);
    s.tapCentre(*t.headphonesButton());
    EXPECT_EQ(s.deckA().headphoneSend(), 1);
    EXPECT_EQ(s.engine().samplerHeadphoneSend(), 1);
    s.tapCentre(*t.headphonesButton());
    EXPECT_EQ(s.engine().samplerHeadphoneSend(), 0);
    // Deck A's send is still 1 here, yet the picture is Off: over the pads it follows the pads'
    // send.
    EXPECT_EQ(ModeRig::picture(*t.headphonesButton()), art("Horiz_Buts_HeadphonesNoArrowOff"));
}

TEST(LandscapeModeStrip, AHoldOpensThePopupOnlyOverThePadsInOutputModeTwo) {
    ModeRig s;
    auto& t = s.trackA();
    auto& popup = *t.hpPopupView();
    auto hold = [&] {
        s.rig.down(*t.headphonesButton(), ModeRig::centre(*t.headphonesButton()));
        // The time passes between touch-down and touch-up, which is what sets a hold apart from a
        // tap.
        s.rig.step(1.05);
        s.rig.up(*t.headphonesButton(), ModeRig::centre(*t.headphonesButton()));
    };
    struct {
        bool pads;
        int output;
    } const closed[] = {{false, 2}, {false, 0}, {true, 0}, {true, 1}};
    for (auto const& c : closed) {
        SCOPED_TRACE(testing::Message() << "pads " << c.pads << " output " << c.output);
        if ((t.currentMode() == kPads) != c.pads)
            s.choose(t, c.pads ? kPads : kEq);
        s.engine().setOutputMode(c.output);
        // Earlier rounds may have toggled either send, so the expectation is built from the values
        // just before this hold.
        int const deckSend = s.deckA().headphoneSend(), padsSend = s.engine().samplerHeadphoneSend();
        // Whether a toggle is due is read from the button itself. With the pads in output mode 0,
        // a pads send of 0 becomes 1; in mode 1 the button is disabled and both sends stay.
        bool const toggles = t.headphonesButton()->isEnabled();
        hold();
        EXPECT_TRUE(popup.isHidden());
        // Only the touch-down's toggle, where the button takes touches.
        EXPECT_EQ(s.deckA().headphoneSend(), toggles && !c.pads ? 1 - deckSend : deckSend);
        EXPECT_EQ(s.engine().samplerHeadphoneSend(), toggles && c.pads ? 1 - padsSend : padsSend);
    }

    // The last round left the track in the pads mode, so the output mode is all that is lacking
    // for the popup to open.
    s.engine().setOutputMode(2);
    s.engine().setHpPadsDeck(0);
    hold();
    ASSERT_FALSE(popup.isHidden());
    // alpha() is the value the animation is heading for, and presentation() is what shows at the
    // moment. Right after the hold they must differ.
    EXPECT_FLOAT_EQ(popup.alpha(), 1);
    EXPECT_LT(popup.presentation().alpha, 0.5f) << "it fades in";
    s.rig.step(LandscapeTrack::kHpPopupSeconds + 0.05);
    EXPECT_FLOAT_EQ(popup.presentation().alpha, 1);

    // Close: slides away and leaves the side alone.
    s.rig.down(*t.hpPopupClose(), ModeRig::centre(*t.hpPopupClose()));
    s.rig.up(*t.hpPopupClose(), ModeRig::centre(*t.hpPopupClose()));
    s.rig.step(LandscapeTrack::kHpPopupSeconds + 0.05);
    EXPECT_TRUE(popup.isHidden());
    // The closed popup is marked by being hidden, not by its alpha, which must be back at 1 for
    // the next opening.
    EXPECT_FLOAT_EQ(popup.alpha(), 1);
    EXPECT_EQ(s.engine().hpPadsDeck(), 0);

    // The popup's button: the side changes only when its animation ends.
    hold();
    s.rig.step(LandscapeTrack::kHpPopupSeconds + 0.05);
    s.tapCentre(*t.hpPopupButton());
    // Halfway through, the transform already holds its final value while the popup is still
    // visible and the side unchanged. One more full length then takes the clock to one and a half,
    // well past the end.
    s.rig.step(LandscapeTrack::kHpPopupSeconds / 2);
    EXPECT_EQ(s.engine().hpPadsDeck(), 0);
    EXPECT_FALSE(popup.isHidden());
    EXPECT_EQ(popup.transform(), platform::geometry::AffineTransform::translation(0, 60));
    s.rig.step(LandscapeTrack::kHpPopupSeconds);
    EXPECT_EQ(s.engine().hpPadsDeck(), 1);
    EXPECT_TRUE(popup.isHidden());
    EXPECT_FLOAT_EQ(popup.alpha(), 1);
    // The holds above touched the send as well, so On or Off is read from the engine. The side has
    // moved from A to B, so the button now names B and the popup offers A.
    std::string const state = s.engine().samplerHeadphoneSend() != 0 ? "On" : "Off";
    EXPECT_EQ(ModeRig::picture(*t.headphonesButton()), art("Horiz_Buts_HP_B_" + state));
    EXPECT_EQ(ModeRig::picture(*t.hpPopupButton()), art("Horiz_Buts_HP_A_" + state));
}

}  // namespace
