// The portrait screen's page area over the real model on the null device:
// the chooser and its pages per deck, the loop, cue and effect pages, the
// panels over the deck area and the headphone popup; touches through the
// window, the test clock for the delays.
#include "screens/portrait/PortraitController.h"

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/support/ServiceDoubles.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "screens/effects/PortraitPanelEffect.h"
#include "screens/sampler/PortraitPanelSampler.h"
#include "screens/shell/AppMainController.h"
#include "screens/support/AppRig.h"
#include "screens/utils/CustomPageControl.h"
#include "screens/utils/DJRadioRolloverSelect.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/gl/UXGLImage.h"
#include "widgets/gl/UXGLSubview.h"
#include "widgets/knobs/UXKnob.h"

#include <gtest/gtest.h>

using platform::ui::Image;
using platform::ui::Point;
using screen_test::AppRig;

namespace {

// One number serves three ways: as the page index of the screen, as the tag of the chooser's
// button and as the place in the list in menu(). The three have to keep the same order.
enum Page { Chooser = -1, Eq = 0, Loop = 1, Cue = 2, Info = 3, Sampler = 4, Effect = 5 };

struct Pages : AppRig {
    // withSongs is false for the test that needs the time before the start-up songs; together with
    // unsettled options it hands the rig over with empty decks.
    explicit Pages(Options o = {}, bool withSongs = true) : AppRig(std::move(o)) {
        if (withSongs) {
            EXPECT_TRUE(waitForStartupSongs());
            step(0.2);
        }
    }
    PortraitController& pc() const { return portrait(); }
    // The cast leaves out subviews that carry the same tag but are not buttons. The result is a
    // reference, so a missing button has to throw.
    platform::ui::View& chooserButton(int page) const {
        for (auto const& b : pc().modeChooserView()->subviews())
            if (b->tag() == page && dynamic_cast<UXButton*>(b.get()))
                return *b;
        throw std::runtime_error("no chooser button");
    }
    // Through the chooser, past its delay.
    void open(int page) {
        tap(chooserButton(page));
        // The page opens 0.1 s after the touch; a shorter step would leave the test on the
        // chooser.
        step(0.15);
    }
    void close() {
        tap(*pc().modeCloseButton());
        // Closing takes 0.2 s, longer than opening, hence the longer step.
        step(0.25);
    }
    void selectDeck(int deck) {
        tap(*(deck == 0 ? pc().trackSelectA() : pc().trackSelectB()));
        step(0.01);
    }
    // Takes 0 to 5 only. Chooser is -1 and has no menu view, so it must not be passed here.
    platform::ui::View& menu(int page) const {
        platform::ui::View* menus[] = {pc().eqMenuView().get(),   pc().loopMenuView().get(),
                                       pc().cueMenuView().get(),  pc().infoMenuView().get(),
                                       pc().samplerMenuView().get(), pc().fxMenuView().get()};
        return *menus[page];
    }
    // The one menu view shown, or -1.
    int shownMenu() const {
        // With more than one menu visible the result is 99, which equals no page. If Loop and Cue
        // both show, the value goes from -1 to 1 and then to 99, and any comparison with a page
        // fails.
        int shown = -1;
        for (int p = 0; p < 6; ++p)
            if (!menu(p).isHidden())
                shown = shown == -1 ? p : 99;
        return shown;
    }
    // The buttons are found by outlet name, from "effectSelect0" to "effectSelect11".
    UXRadioSingle& effectButton(int i) const {
        return *std::dynamic_pointer_cast<UXRadioSingle>(outlet("effectSelect" + std::to_string(i)));
    }
    // i is the place in the grid, row by row, and not the button's tag or the deck's loop index.
    DJRadioRolloverLatch& loopButton(int i) const { return *pc().loopChooserButtons().at(std::size_t(i)); }
    UXButton& cueButton(int i) const {
        UXButton* b[] = {pc().cueSelect0().get(), pc().cueSelect1().get(), pc().cueSelect2().get(),
                         pc().cueSelect3().get()};
        return *b[i];
    }
};

TEST(PortraitPages, EachDeckKeepsItsPageAndThePageWaitsForItsDelay) {
    Pages r;
    auto& pc = r.pc();
    EXPECT_EQ(pc.chooserFrame()->image(), nullptr);
    r.tap(r.chooserButton(Loop));
    // Half of the delay: the touch is over but the page must not have changed yet.
    r.step(0.05);
    EXPECT_EQ(pc.pageIndex(), Chooser) << "not before 0.1 s";
    r.step(0.1);
    EXPECT_EQ(pc.pageIndex(), Loop);
    EXPECT_EQ(r.shownMenu(), Loop);
    EXPECT_EQ(pc.modeChooserView()->alpha(), 0.f);
    EXPECT_EQ(pc.modesContainerView()->alpha(), 1.f);
    EXPECT_FALSE(pc.modeCloseButton()->isHidden());
    // Image::named gives null for a name it does not know, and two nulls would be equal. This
    // check keeps the comparison below from passing without a picture.
    ASSERT_NE(Image::named("Vert_LoopGroup"), nullptr);
    EXPECT_EQ(pc.chooserFrame()->image(), Image::named("Vert_LoopGroup"));

    r.selectDeck(1);
    // Deck B has not opened a page yet, so it shows the chooser although A is on Loop.
    EXPECT_EQ(pc.pageIndex(), Chooser);
    EXPECT_EQ(r.shownMenu(), -1);
    EXPECT_EQ(pc.modeChooserView()->alpha(), 1.f);
    EXPECT_TRUE(pc.modeCloseButton()->isHidden());
    EXPECT_EQ(pc.chooserFrame()->image(), nullptr);
    r.open(Cue);
    EXPECT_EQ(pc.chooserFrame()->image(), Image::named("Vert_CueGroup"));

    r.selectDeck(0);
    // Back on A its page is there at once, without the chooser's delay.
    EXPECT_EQ(pc.pageIndex(), Loop);
    EXPECT_EQ(r.shownMenu(), Loop);
    r.tap(*pc.modeCloseButton());
    // Less than the 0.2 s that closing takes; the next step brings the total to 0.25 s.
    r.step(0.15);
    EXPECT_EQ(pc.pageIndex(), Loop) << "not before 0.2 s";
    r.step(0.1);
    EXPECT_EQ(pc.pageIndex(), Chooser);
    // Closing A's page leaves the one remembered for the hidden deck B alone.
    EXPECT_EQ(pc.pageIndexForDeck(1), Cue);
    EXPECT_EQ(pc.modeChooserView()->alpha(), 1.f);
    EXPECT_EQ(pc.modesContainerView()->alpha(), 0.f);
}

TEST(PortraitPages, PanelPagesTakeTheDeckAreaOfEitherDeck) {
    Pages r;
    auto& pc = r.pc();
    // All four pairs of deck and panel are run on one rig, so a panel left open by one round would
    // show in the next.
    for (int deck : {0, 1})
        for (int page : {Sampler, Effect}) {
            r.selectDeck(deck);
            r.open(page);
            auto const& panel = page == Sampler ? pc.samplerPanelController()->view()
                                                : pc.effectPanelController()->view();
            auto const& other = page == Sampler ? pc.effectPanelController()->view()
                                                : pc.samplerPanelController()->view();
            EXPECT_TRUE(pc.deckAView()->isHidden()) << deck << page;
            EXPECT_TRUE(pc.deckBView()->isHidden()) << deck << page;
            EXPECT_FALSE(panel->isHidden()) << deck << page;
            EXPECT_TRUE(other->isHidden()) << deck << page;
            // The panel covers exactly the area of the deck view that it replaces.
            EXPECT_EQ(panel->frame(), pc.deckAView()->frame());
            r.close();
            EXPECT_TRUE(panel->isHidden());
            // Closing must bring back the view of the deck that is selected, not always A's.
            EXPECT_EQ(pc.deckAView()->isHidden(), deck != 0) << deck << page;
            EXPECT_EQ(pc.deckBView()->isHidden(), deck != 1) << deck << page;
        }
}

TEST(PortraitPages, TheSamplerPageClosesTheTempoPanelAndKeepsItsOpenerOff) {
    Pages r;
    auto& pc = r.pc();
    r.tap(*pc.adjustButtonOpener());
    ASSERT_FALSE(pc.adjustSubView()->isHidden());
    // Opened while the tempo panel is showing, so the page has to close it as well as disable its
    // opener.
    r.open(Sampler);
    EXPECT_TRUE(pc.adjustSubView()->isHidden());
    EXPECT_FALSE(pc.adjustButtonOpener()->isEnabled());
    // A real touch on the disabled button, to show that it is out of use and does not merely look
    // so.
    r.tap(*pc.adjustButtonOpener());
    EXPECT_TRUE(pc.adjustSubView()->isHidden()) << "a disabled opener";
    r.close();
    EXPECT_TRUE(pc.adjustButtonOpener()->isEnabled());
    // The effect page covers the deck area too but leaves the opener usable, so the rule belongs
    // to the sampler page alone.
    r.open(Effect);
    EXPECT_TRUE(pc.adjustButtonOpener()->isEnabled());
}

TEST(PortraitPages, LoopButtonsStartSlideAndEndTheShownDecksLoop) {
    Pages r;
    auto& pc = r.pc();
    r.open(Loop);
    ASSERT_EQ(pc.loopChooserButtons().size(), 8u);
    struct Face {
        int i;
        char const* caption;
        int tag;
    };
    // The frames and tags the set-up gives, captions counted in bars.
    for (auto f : {Face{0, "1/2", 4}, {3, "4", 1}, {4, "1/4", 5}, {7, "1/32", 8}}) {
        auto& b = r.loopButton(f.i);
        // The tag is the loop index the deck gets. The top row runs down from 4 to 1 and the
        // bottom row up from 5 to 8, so place and index must not be mixed up.
        EXPECT_EQ(b.tag(), f.tag) << f.caption;
        // Four buttons to a row, 58 points apart and 44 points down. Button 7 is in column 3 of
        // row 1: x is 3 * 58 + 2 = 176 and y is 44 + 6 = 50.
        EXPECT_EQ(b.frame(), (platform::ui::Rect{float((f.i % 4) * 58 + 2), float((f.i / 4) * 44 + 6), 66, 48}));
        EXPECT_EQ(b.superview().get(), pc.loopMenuView().get());
    }
    auto& eighth = r.loopButton(7);
    // The middle of a button of 66 by 48 points.
    Point const c{33, 24};
    r.down(eighth, c);
    // The loop starts when the finger lands, not when it lifts; button 7 carries tag 8.
    EXPECT_EQ(r.deckA().loopIndex(), 8);
    // The light comes on once audio has run, so audio is pumped until it shows. The check after it
    // reports a light that never came.
    r.pumpUntil([&] { return !pc.loopActiveLight()->isHidden(); }, 2);
    EXPECT_FALSE(pc.loopActiveLight()->isHidden());
    // One column to the left, outside the pressed button's own bounds. The touch slides on to
    // button 6 and the deck changes to its index, 7, with the finger still down.
    r.move(eighth, {c.x - 58, c.y});  // onto "1/16"
    EXPECT_EQ(r.deckA().loopIndex(), 7);
    r.up(eighth, {c.x - 58, c.y});
    EXPECT_EQ(r.loopButton(6).value(), 1.f);
    EXPECT_EQ(eighth.value(), 0.f);
    // A touch on the lit button ends the loop, which the deck reports as index 0.
    r.tap(r.loopButton(6));
    EXPECT_EQ(r.deckA().loopIndex(), 0);
    EXPECT_TRUE(pc.loopActiveLight()->isHidden());
    EXPECT_EQ(r.deckB().loopIndex(), 0) << "only the shown deck";

    // The light follows a loop the model ends.
    r.tap(r.loopButton(1));
    // Button 1 carries tag 3. The loop is then ended on the model with no touch, and the light has
    // to follow that as well.
    ASSERT_EQ(r.deckA().loopIndex(), 3);
    EXPECT_FALSE(pc.loopActiveLight()->isHidden());
    r.deckA().setLoopIndex(0);
    r.step(0.05);
    EXPECT_TRUE(pc.loopActiveLight()->isHidden());
    // Deck selection shows the deck's loop on the buttons.
    r.deckB().setLoopIndex(6);
    // Deck B's loop was set while it was hidden. Selecting it lights button 5, which carries tag
    // 6, and turning back to A clears the buttons again, since A has no loop.
    r.selectDeck(1);
    EXPECT_EQ(r.loopButton(5).value(), 1.f);
    EXPECT_FALSE(pc.loopActiveLight()->isHidden());
    r.selectDeck(0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.loopButton(i).value(), 0.f) << i;
}

TEST(PortraitPages, CuesStoreJumpAndDeleteWithEmpty) {
    Pages r;
    auto& pc = r.pc();
    // The test needs the cue stored where the deck stands, because the jump back is compared with
    // that position to within 0.01.
    r.engine().setCueToTheBeat(0);
    r.open(Cue);
    auto& third = r.cueButton(2);
    // Reads the image anew at each call, so the same helper shows the button before and after each
    // press.
    auto face = [&] { return third.imageForState(platform::ui::ControlState::Normal); };
    // Both pictures must exist, or the comparisons below could be between two nulls.
    ASSERT_NE(Image::named("Vert_Buts_Cue3Off"), nullptr);
    ASSERT_NE(Image::named("Vert_Buts_Cue3Dimmed"), nullptr);
    EXPECT_EQ(face(), Image::named("Vert_Buts_Cue3Off"));
    ASSERT_FALSE(r.deckA().isCueReady(2));

    r.deckA().setPlaybackPosition(0.3f);
    // Read back from the engine and not taken as 0.3, so the comparison after the jump is in the
    // engine's own measure.
    double const stored = r.deckA().engineDeck()->GetPosition();
    r.tap(third);
    EXPECT_TRUE(r.deckA().isCueReady(2));
    EXPECT_EQ(face(), Image::named("Vert_Buts_Cue3Dimmed"));
    r.deckA().setPlaybackPosition(0.7f);
    // The deck has to be far from the cue first, or arriving there would prove nothing.
    ASSERT_GT(std::abs(r.deckA().engineDeck()->GetPosition() - stored), 0.3);
    r.tap(third);
    EXPECT_NEAR(r.deckA().engineDeck()->GetPosition(), stored, 0.01) << "the second press jumps";
    EXPECT_TRUE(r.deckA().isCueReady(2));

    // Deck B has no third cue; A's shows again on the way back.
    r.selectDeck(1);
    // The same button serves both decks, so its image must be taken from the deck that is shown.
    EXPECT_EQ(face(), Image::named("Vert_Buts_Cue3Off"));
    r.selectDeck(0);
    EXPECT_EQ(face(), Image::named("Vert_Buts_Cue3Dimmed"));

    // With EMPTY on: deleting a cue while another stays keeps it on; the last switches it off.
    r.tap(r.cueButton(0));
    // A second cue is needed to tell the two deletions apart: the first leaves one cue behind, the
    // second leaves none.
    ASSERT_TRUE(r.deckA().isCueReady(0));
    r.tap(*pc.cueSet());
    ASSERT_EQ(pc.cueSet()->value(), 1.f);
    r.tap(third);
    EXPECT_FALSE(r.deckA().isCueReady(2));
    EXPECT_EQ(face(), Image::named("Vert_Buts_Cue3Off"));
    // Cue 0 is still stored, so EMPTY stays on and the next press deletes as well.
    EXPECT_EQ(pc.cueSet()->value(), 1.f);
    r.tap(r.cueButton(0));
    EXPECT_FALSE(r.deckA().isCueReady(0));
    // With no cue left there is nothing to delete, and EMPTY switches itself off. The press that
    // follows can therefore store again.
    EXPECT_EQ(pc.cueSet()->value(), 0.f);
    // Off again: a press stores.
    r.tap(third);
    EXPECT_TRUE(r.deckA().isCueReady(2));
}

TEST(PortraitPages, EffectChooserSelectsTheShownDecksEffectAndTheLightFollowsTheLatch) {
    Pages r;
    auto& pc = r.pc();
    r.open(Effect);
    ASSERT_EQ(pc.fxScrollContent()->subviews().size(), 12u);
    EXPECT_EQ(pc.fxScrollContent()->superview().get(), pc.fxScrollView().get());
    // The content is set to a fixed size, and the chooser's twelve buttons lie in it, not in the
    // scroll view itself.
    EXPECT_EQ(pc.fxScrollView()->contentSize(), (platform::ui::Size{242, 156}));
    EXPECT_EQ(r.effectButton(11).frame(), (platform::ui::Rect{158, 114, 86, 47}));
    r.tap(r.effectButton(3));  // DELAY
    EXPECT_EQ(r.deckA().effectSelected(), 3);
    EXPECT_EQ(r.deckB().effectSelected() == 3, false);
    // The choice also reaches the panel over the deck area, which names its two axes after the
    // chosen effect.
    EXPECT_EQ(pc.effectPanelController()->axisLabelX()->text(), "TIME");
    EXPECT_EQ(pc.effectPanelController()->axisLabelY()->text(), "FEEDBACK");
    EXPECT_EQ(r.effectButton(3).value(), 1.f);
    EXPECT_EQ(pc.effectSelect0()->value(), 0.f);
    // The other deck's choice comes back with it.
    r.selectDeck(1);
    // The buttons form one radio group, so any of them can tell which tag is lit. The first is
    // asked here on behalf of all twelve.
    EXPECT_EQ(pc.effectSelect0()->getFamilyTagOn(), r.deckB().effectSelected());
    r.selectDeck(0);
    EXPECT_EQ(pc.effectSelect0()->getFamilyTagOn(), 3);

    // The light: latched and enabled, both.
    auto& latch = *pc.effectPanelController()->latch();
    EXPECT_TRUE(pc.fxActiveLight()->isHidden());
    r.tap(latch);
    ASSERT_TRUE(r.deckA().effectLatchOn());
    // The latch alone does not light it: the effect has to be enabled too. The expected state is
    // taken from the model, as the tap does not settle it here.
    EXPECT_EQ(pc.fxActiveLight()->isHidden(), !r.deckA().effectEnabled());
    r.deckA().setEffectEnabled(true);
    // The light is worked out again when this is called, so after the direct change on the model
    // the test calls it by hand.
    pc.onPortraitPanelEffectLatchChanged();
    EXPECT_FALSE(pc.fxActiveLight()->isHidden());
    r.tap(latch);
    EXPECT_FALSE(r.deckA().effectLatchOn());
    EXPECT_TRUE(pc.fxActiveLight()->isHidden());
}

TEST(PortraitPages, TheEffectListsPageIndicatorAndFrameRateFollowItsScrolling) {
    Pages r;
    auto& pc = r.pc();
    r.open(Effect);
    auto& list = *pc.fxScrollView();
    auto& dots = *pc.fxPage();
    // The border is at 40 points and belongs to the first page: 41 gives page 1 and 40 gives page
    // 0.
    for (auto [offset, page] : {std::pair{41.f, 1}, {40.f, 0}, {64.f, 1}, {0.f, 0}}) {
        // Starts from the wrong page, so that both the wait and the change can be seen in every
        // case.
        dots.setCurrentPage(1 - page);
        list.setContentOffset({0, offset});
        pc.scrollViewDidEndDecelerating(list);
        r.step(0.05);
        EXPECT_EQ(dots.currentPage(), 1 - page) << "not before 0.1 s";
        // Together with the step above this makes 0.15 s, past the 0.1 s delay.
        r.step(0.1);
        EXPECT_EQ(dots.currentPage(), page) << offset;
    }
    // A real fling: every second frame while dragging and decelerating.
    r.down(list, {120, 80});
    // Six moves of 8 points with a frame's time between them, from y 80 to 32. The steps give the
    // scroll view a speed to go on with after the finger lifts.
    for (int i = 1; i <= 6; ++i) {
        r.step(0.016);
        r.move(list, {120, 80 - 8.f * i});
    }
    EXPECT_EQ(r.main().currentDisplayLinkInterval(), 2);
    r.up(list, {120, 32});
    // The slower rate has to outlast the finger, as the list is still moving by itself.
    EXPECT_EQ(r.main().currentDisplayLinkInterval(), 2);
    // Bounded at 400 steps of 0.016 s, 6.4 s in all, so a list that never came to rest would fail
    // the check below instead of hanging the test.
    for (int i = 0; i < 400 && (list.isDecelerating() || list.isDragging()); ++i)
        r.step(0.016);
    EXPECT_EQ(r.main().currentDisplayLinkInterval(), 1);
    r.step(0.15);
    EXPECT_EQ(dots.currentPage(), list.contentOffset().y > 40 ? 1 : 0);
    // Makes sure the list has moved; a fling that did nothing would pass the page check with page
    // 0.
    EXPECT_GT(list.contentOffset().y, 0.f);
}

TEST(PortraitPages, WithoutASongTheDeckPagesTakeNoTouchesButInfoAndSamplerServe) {
    AppRig::Options o;
    o.settle = false;
    Pages r(o, false);
    r.step(0.15);  // past the delayed set-up, before the start-up songs open at 1 s
    auto& pc = r.pc();
    ASSERT_FALSE(r.deckA().canPlay());
    // Straight to each page: the start-up song leaves no time for the chooser's delays.
    auto show = [&](int page) {
        // The index comes first, because the two calls after it bring the views in line with it.
        // No delay is involved, so all pages can be visited before the songs open.
        pc.setPageIndex(page);
        pc.applyPageAndViews();
        pc.switchModeSubpanel();
    };
    show(Info);
    EXPECT_EQ(pc.infoAlbumText()->text(), "No song loaded");
    EXPECT_TRUE(pc.infoMenuView()->isUserInteractionEnabled());

    show(Eq);
    // The drag below runs over half the knob's height, so the value would move if the touch got
    // through.
    float const low = r.deckA().eqLow();
    r.down(*pc.eqLow(), {26, 26});
    r.move(*pc.eqLow(), {26, 0});
    r.up(*pc.eqLow(), {26, 0});
    EXPECT_FLOAT_EQ(r.deckA().eqLow(), low);
    show(Loop);
    r.tap(r.loopButton(7));
    EXPECT_EQ(r.deckA().loopIndex(), 0);
    EXPECT_EQ(r.loopButton(7).value(), 0.f);
    show(Cue);
    r.tap(r.cueButton(0));
    EXPECT_FALSE(r.deckA().isCueReady(0));
    // The button tapped below is one that is not selected, so an accepted touch would show as a
    // change.
    int const effect = r.deckA().effectSelected();
    show(Effect);
    r.tap(r.effectButton(effect == 4 ? 5 : 4));
    EXPECT_EQ(r.deckA().effectSelected(), effect);

    show(Sampler);
    EXPECT_TRUE(pc.samplerMenuView()->isUserInteractionEnabled());
    r.tap(*pc.samplerBankSelect2());
    // The bank buttons work without a song, since the pads do not depend on what a deck has
    // loaded.
    r.step(0.05);
    EXPECT_EQ(pc.samplerPanelController()->currentSlot(), 2);
    // Proves that the steps above did not run into the start-up song, which would have made the
    // refusals meaningless.
    ASSERT_FALSE(r.deckA().canPlay()) << "all of it before the song";
    for (int p : {Eq, Effect, Cue, Loop})
        EXPECT_FALSE(r.menu(p).isUserInteractionEnabled()) << p;
    // The song makes them usable.
    ASSERT_TRUE(r.waitForStartupSongs());
    // The menus become usable through the deck's own event: the page is not opened again in
    // between.
    for (int p : {Eq, Effect, Cue, Loop})
        EXPECT_TRUE(r.menu(p).isUserInteractionEnabled()) << p;
}

TEST(PortraitPages, TheLoadButtonOpensThePickerForTheShownDeck) {
    Pages r;
    // Deck B is chosen because it is not the deck shown at the start; a picker tied to A would be
    // found out.
    r.selectDeck(1);
    r.tapAt({243, 92});
    // Comes from the test double that stands in for the panel service and keeps the last picker
    // asked for.
    auto const& picker = r.model().panels->lastMediaSelector();
    ASSERT_TRUE(picker && picker->shown());
    // The picker answers to its delegate, so this decides which deck gets the chosen song.
    EXPECT_EQ(dynamic_cast<AppEngineDeck*>(picker->delegate()), &r.deckB());
}

// Output mode 2 with the sampler page open: the pads' cue side.
struct Popup : Pages {
    // All three are needed for the popup: the output mode, a known side to switch from, and the
    // sampler page.
    Popup() {
        engine().setOutputMode(2);
        engine().setHpPadsDeck(0);
        open(Sampler);
    }
    // The finger goes down, the clock runs and the finger lifts, so a hold just under or over 1 s
    // can be tried.
    void hold(platform::ui::View& v, double seconds) {
        down(v, {22, 20});
        step(seconds);
        up(v, {22, 20});
    }
    platform::ui::View& popup() const { return *pc().hpPopupView(); }
    std::shared_ptr<Image> face(UXButton& b) const { return b.imageForState(platform::ui::ControlState::Normal); }
};

TEST(PortraitPages, TheHeadphonePopupSwitchesThePadsSideAtTheEndOfItsAnimation) {
    Popup r;
    auto& pc = r.pc();
    ASSERT_TRUE(r.popup().isHidden());
    // Too short for the popup. It is still a touch on the cue button, so the images are read only
    // after the next hold.
    r.hold(*pc.deckHeadphones(), 0.9);
    EXPECT_TRUE(r.popup().isHidden()) << "not before 1 s";
    r.hold(*pc.deckHeadphones(), 1.05);
    ASSERT_FALSE(r.popup().isHidden());
    EXPECT_EQ(r.popup().alpha(), 1.f);
    // Kept from before the switch, so that the two images can be checked to have changed places
    // afterwards.
    auto const button = r.face(*pc.deckHeadphones()), popupButton = r.face(*pc.hpPopupButton());
    ASSERT_NE(button, popupButton);
    r.step(0.3);

    r.tap(*pc.hpPopupButton());
    // Still within the animation: the side and the popup must both be unchanged.
    r.step(0.2);
    EXPECT_EQ(r.engine().hpPadsDeck(), 0) << "the switch waits for the animation";
    EXPECT_FALSE(r.popup().isHidden());
    r.step(0.1);
    EXPECT_EQ(r.engine().hpPadsDeck(), 1);
    EXPECT_TRUE(r.popup().isHidden());
    // The popup is hidden with its alpha back at 1; left at 0 it would be invisible the next time
    // it opens.
    EXPECT_EQ(r.popup().alpha(), 1.f);
    EXPECT_EQ(r.face(*pc.deckHeadphones()), popupButton);
    EXPECT_EQ(r.face(*pc.hpPopupButton()), button);

    // Close leaves the side.
    r.hold(*pc.deckHeadphones(), 1.05);
    ASSERT_FALSE(r.popup().isHidden());
    r.step(0.3);
    r.tap(*pc.hpPopupClose());
    r.step(0.3);
    EXPECT_TRUE(r.popup().isHidden());
    EXPECT_EQ(r.popup().alpha(), 1.f);
    // The side is still 1 from the first half, so closing has neither switched it nor put it back.
    EXPECT_EQ(r.engine().hpPadsDeck(), 1);
}

TEST(PortraitPages, AHoldWhereThePopupCannotServeOnlyTogglesTheCue) {
    struct Case {
        int mode;
        bool samplerPage;
    };
    // Modes 1 and 0 have the sampler page open but the wrong output, and the last case has the
    // right output without the page. Each gets a fresh rig, so no send is carried over.
    for (auto c : {Case{1, true}, {0, true}, {2, false}}) {
        Popup r;
        auto& pc = r.pc();
        r.engine().setOutputMode(c.mode);
        if (!c.samplerPage)
            r.close();
        pc.deckHeadphones()->setEnabled(true);  // mode 1 disables it; the hold is what is asked here
        int const padSend = r.engine().samplerHeadphoneSend(), deckSend = r.deckA().headphoneSend();
        // Longer than the 1 s that would open the popup, so its absence comes from the mode or the
        // page.
        r.hold(*pc.deckHeadphones(), 1.2);
        r.step(0.3);
        EXPECT_TRUE(r.popup().isHidden()) << c.mode << c.samplerPage;
        EXPECT_EQ(r.engine().hpPadsDeck(), 0);
        // With the sampler page open the button belongs to the pads, otherwise to the deck. Either
        // send may therefore be the one that changed.
        EXPECT_TRUE(r.engine().samplerHeadphoneSend() != padSend || r.deckA().headphoneSend() != deckSend)
            << "the touch-down's cue toggle";
    }
}

TEST(PortraitPages, DrawsThePageFrameAndTheLitLoopFace) {
    Pages r;
    if (!AppRig::haveGl())
        GTEST_SKIP() << "no GL";
    auto& pc = r.pc();
    r.open(Loop);
    r.tap(r.loopButton(2));
    r.step(0.05);
    r.frame();
    // Gives a view's rectangle in window coordinates, drawn in by 8 points on each side. The loop
    // buttons are 66 points wide but 58 apart, so neighbours overlap by 8, and the margin keeps
    // the lit one's edge out of the other's probe.
    auto rectOf = [&](platform::ui::View& v) {
        auto const o = v.convertPointToView({0, 0}, nullptr);
        return platform::ui::Rect{o.x + 8, o.y + 8, v.bounds().width() - 16, v.bounds().height() - 16};
    };
    // The lit face's red caption, none on an unlit one.
    double const lit = r.probe(rectOf(r.loopButton(2)), {255, 40, 30}, 80);
    // Measured in the same frame with the same colour and tolerance, as a base to compare with.
    double const unlit = r.probe(rectOf(r.loopButton(1)), {255, 40, 30}, 80);
    // The caption is thin and fills little of the face, hence the small limit. The unlit face is
    // judged against the lit one, at less than a quarter of its red.
    EXPECT_GT(lit, 0.008);
    EXPECT_LT(unlit, lit / 4);
    EXPECT_EQ(pc.chooserFrame()->image(), Image::named("Vert_LoopGroup"));
}

}  // namespace
