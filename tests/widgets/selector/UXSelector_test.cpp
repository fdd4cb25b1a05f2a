/*
 * Drives a selector, a row or column of image buttons with one of them selected, through layout,
 * touches, stepping, hidden items and companion views. The fixture stands on a window with a test
 * clock, so a delayed call comes only when a test waits, and a shared listener records the index
 * and clock time of each change reported to it. Layout goes first: images and gaps are set,
 * arrangeSubViews gives the items their frames, and then taps can land on them. A last test builds
 * a selector from layout text instead.
 */
#include "widgets/selector/UXSelector.h"

#include <any>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ScrollView.h"
#include "../../platform/ui/UiTestSupport.h"
#include "widgets/buttons/UXButton.h"
#include "widgets/layers/UXViewFrameDecorator.h"
#include "widgets/support/ControlProbe.h"

using namespace platform::ui;

namespace {

struct Heard {
    std::vector<std::pair<int, double>> calls;  // index, time
    std::shared_ptr<platform::runloop::TestClock> clock;
    void changed(int index) { calls.emplace_back(index, clock->now()); }
};

class UXSelectorTest : public orbel::test::ControlProbe {
protected:
    void SetUp() override {
        ControlProbe::SetUp();
        // The third letter separates the pairs: the n of aOn gives a red picture, the f of aOff a
        // black one, so pressed and released images differ.
        for (const char* name : {"aOff", "aOn", "bOff", "bOn", "cOff", "cOn"})
            resources.png(std::string(name) + ".png", 40, 30, name[1] == 'O' && name[2] == 'n' ? 1 : 0, 0, 0);
        resources.png("tall.png", 20, 50, 0, 1, 0);
        heard->clock = clock;
    }
    // Three 40 x 30 items a, b, c with the given gap, arranged in the window.
    std::shared_ptr<UXSelector> three(float gap, bool vertical = false) {
        // Starts at 1 x 1 because arrangeSubViews works out the size from the items; only the
        // origin 10, 20 lasts.
        auto s = place(std::make_shared<UXSelector>(), {10, 20, 1, 1});
        s->setItemsSeparation(gap);
        s->setVertical(vertical);
        s->setItemsImageWithPrefix({"a", "b", "c"});
        s->action().setTargetWithAction(heard, &Heard::changed);
        s->arrangeSubViews();
        return s;
    }
    orbel::test::TestResources resources;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

TEST_F(UXSelectorTest, ItemsAreLaidOutWithTheirGapsInWholePoints) {
    auto s = three(5);
    ASSERT_EQ(s->items().size(), 3u);
    const float xs[] = {0, 45, 90};
    for (int i = 0; i < 3; ++i) {
        const auto& it = *s->items()[std::size_t(i)];
        EXPECT_EQ(it.theButton->frame(), (Rect{xs[i], 0, 40, 30}));
        EXPECT_EQ(it.theImage->frame(), it.theButton->frame());
        EXPECT_EQ(it.theButton->tag(), i);
        EXPECT_EQ(it.theImage->image(), it.releasedImage) << "nothing pressed before a selection";
    }
    EXPECT_EQ(s->frame(), (Rect{10, 20, 135, 30})) << "origin kept, last gap included";
    // The button lies on top of its image and label.
    EXPECT_EQ(s->subviews()[2], s->items()[0]->theButton);

    auto fixed = place(std::make_shared<UXSelector>(), {0, 0, 1, 1});
    fixed->setFixedViewHeight(44);
    fixed->setItemsImageWithPrefix({"a", "b"});
    fixed->setItemsSeparation(2.7f);
    fixed->arrangeSubViews();
    // The step is 40 + 2.7 = 42.7, cut to 42. The width 84 is two cut steps, not 85.4 cut once to
    // 85, and the height 44 is the fixed value instead of the images' 30.
    EXPECT_EQ(fixed->items()[1]->theButton->frame().x(), 42) << "fractions cut off";
    EXPECT_EQ(fixed->frame().size, (Size{84, 44}));

    auto column = three(5, true);
    EXPECT_EQ(column->items()[2]->theButton->frame(), (Rect{0, 70, 40, 30}));
    EXPECT_EQ(column->frame().size, (Size{40, 105}));
}

TEST_F(UXSelectorTest, TouchCallsOnceAfterADelayAndSetSelectedWithActionAtOnce) {
    auto s = three(5);
    s->setSelected(0);
    tap({10 + 5, 25});  // item 0, already selected
    wait(1);
    EXPECT_TRUE(heard->calls.empty());

    double at = clock->now();
    // In window coordinates: with the selector at 10, 20 this is 50, 5 inside it, within item 1's
    // span from 45 to 85.
    tap({10 + 50, 25});  // item 1
    EXPECT_EQ(s->selected(), 1);
    EXPECT_EQ(s->previousSelection(), 0) << "a touch leaves the previous selection";
    EXPECT_EQ(s->items()[1]->theImage->image(), s->items()[1]->pressedImage);
    EXPECT_EQ(s->items()[0]->theImage->image(), s->items()[0]->releasedImage);
    // 0.09 falls just short of the 0.1 second delay and the further 0.02 passes it. The recorded
    // time must be the end of the delay, 0.1, not the end of the waiting, 0.11.
    wait(0.09);
    EXPECT_TRUE(heard->calls.empty());
    wait(0.02);
    ASSERT_EQ(heard->calls.size(), 1u);
    EXPECT_EQ(heard->calls[0].first, 1);
    EXPECT_NEAR(heard->calls[0].second - at, 0.1, 1e-6);

    s->setSelectedWithAction(2);
    ASSERT_EQ(heard->calls.size(), 2u);
    EXPECT_EQ(heard->calls[1].first, 2);
    EXPECT_EQ(s->previousSelection(), 1);
    s->setSelected(0);
    wait(1);
    EXPECT_EQ(heard->calls.size(), 2u) << "setSelected calls nothing";
}

TEST_F(UXSelectorTest, StepsAndCyclesSkipHiddenItems) {
    auto s = three(5);
    s->setSelected(2);
    // Without cycling, a step past the end neither moves nor calls. The step back does both, and
    // is the first of the five calls counted below.
    s->scrollIncrement();
    EXPECT_TRUE(heard->calls.empty()) << "nothing past the last";
    s->scrollDecrement();
    EXPECT_EQ(s->selected(), 1);

    // After hiding, rearrangeSubViews closes the gap: item 2 moves up to 45, the width falls to 2
    // x 45 = 90, and the origin goes from 10, 20 to 0, 0.
    s->setItemIndexVisible(1, false);
    s->rearrangeSubViews();
    EXPECT_TRUE(s->items()[1]->theButton->isHidden());
    EXPECT_EQ(s->items()[2]->theButton->frame(), (Rect{45, 0, 40, 30}));
    EXPECT_EQ(s->frame(), (Rect{0, 0, 90, 30}));
    ASSERT_EQ(s->visibleItems().size(), 2u);

    s->setSelected(2);
    EXPECT_EQ(s->selectedInVisible(), 1);
    s->scrollIncrementCycle();
    EXPECT_EQ(s->selected(), 0) << "wraps to the first visible";
    s->scrollIncrementCycle();
    EXPECT_EQ(s->selected(), 2) << "the hidden item is skipped";
    // Back from 2 to 0, then round past the start to 2 again. Four cycle steps and the earlier
    // scrollDecrement make the five calls.
    s->scrollDecrementCycle();
    s->scrollDecrementCycle();
    EXPECT_EQ(s->selected(), 2);
    EXPECT_EQ(heard->calls.size(), 5u);

    for (int i = 0; i < 3; ++i)
        s->setItemIndexVisible(i, false);
    s->rearrangeSubViews();
    s->scrollIncrementCycle();
    s->scrollDecrementCycle();
    EXPECT_EQ(heard->calls.size(), 5u) << "nothing visible, nothing called";
}

TEST_F(UXSelectorTest, MirrorAndHighlightFollowTheSelection) {
    auto mirror = std::make_shared<UXButton>();
    auto highlight = std::make_shared<View>();
    auto s = place(std::make_shared<UXSelector>(), {0, 0, 1, 1});
    s->setItemsImageWithPrefix({"a", "b"});
    // Only items 0 and 1 exist so far, and naming index 2 adds a third. Its 20 x 50 picture gives
    // the size below: 40 + 40 + 20 wide with no gap, 50 high as the tallest.
    s->setItemIndexPressedImage(2, "tall");
    s->setSelectionMirror(mirror);
    s->setViewForSelection(highlight);
    s->arrangeSubViews();
    EXPECT_EQ(s->subviews().back(), highlight);
    EXPECT_TRUE(highlight->isHidden());
    EXPECT_EQ(s->frame().size, (Size{100, 50}));

    s->setSelected(1);
    EXPECT_EQ(mirror->imageForState(ControlState::Normal), s->items()[1]->releasedImage);
    EXPECT_EQ(mirror->imageForState(ControlState::Highlighted), s->items()[1]->pressedImage);
    EXPECT_FALSE(highlight->isHidden());
    EXPECT_EQ(highlight->frame(), (Rect{40, 0, 40, 30}));
    // An item with only a pressed image shows it in both states.
    EXPECT_EQ(s->items()[2]->getImageForState(false), s->items()[2]->pressedImage);
    s->setSelected(-1);
    EXPECT_TRUE(highlight->isHidden());
    EXPECT_EQ(mirror->imageForState(ControlState::Normal), s->items()[1]->releasedImage);
}

TEST_F(UXSelectorTest, TextsCleanupAndScrollingIntoView) {
    auto s = three(5);
    s->setItemIndexText(1, "Two");
    // An index past the end is ignored here and adds no item, unlike the pressed image set at
    // index 2 in the test before.
    s->setItemIndexText(7, "none");
    EXPECT_EQ(s->items()[1]->theLabel->text(), "Two");
    EXPECT_EQ(s->items().size(), 3u);

    auto scroll = place(std::make_shared<ScrollView>(), {0, 0, 50, 30});
    scroll->addSubview(s);
    s->setFrame({0, 0, 135, 30});
    scroll->setContentSize({135, 30});
    s->setSelected(2);
    s->makeVisibleInScrollView(*scroll);
    // Item 2 spans 90 to 130, so its right edge meets that of the 50 wide view at offset 130 - 50
    // = 80. The trailing gap up to 135 stays out of sight.
    EXPECT_EQ(scroll->contentOffset(), (Point{80, 0}));
    s->setSelected(0);
    s->makeVisibleInScrollView(*scroll);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

    s->setSelected(2);
    s->cleanup();
    EXPECT_TRUE(s->subviews().empty());
    EXPECT_TRUE(s->items().empty());
    EXPECT_TRUE(s->visibleItems().empty());
    EXPECT_EQ(s->selected(), 0);
}

}  // namespace

TEST(UXSelectorLayout, SelectorAndFrameDecoratorAreMadeByLayoutFiles) {
    // The layout text names both classes, so they must be registered before it is loaded.
    UXSelector::registerLayoutClass();
    UXViewFrameDecorator::registerLayoutClass();
    platform::ui::Object owner;
    auto made = platform::ui::LayoutLoader::loadText(
        R"(<layout><object class="UXSelector" frame="0 0 90 30">
           <object class="UXViewFrameDecorator" frame="0 0 90 30"/></object></layout>)",
        "selector.xml", owner);
    ASSERT_EQ(made.size(), 1u);
    auto selector = std::dynamic_pointer_cast<UXSelector>(made[0]);
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->selected(), 0);
    ASSERT_EQ(selector->subviews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<UXViewFrameDecorator>(selector->subviews()[0]));
}
