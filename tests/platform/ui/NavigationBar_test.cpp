/*
 * Drives navigation bars, bar button items and segmented controls inside a Window with synthetic
 * touches, then checks frames, events and selection. The fixture puts the main run loop on a test
 * clock, and its tap helper lays the window out before converting a local point to window
 * coordinates. Handlers append to lists, so a test can compare exactly which events came and in
 * what order. One test builds the same controls from layout XML, and the last reads pixels from a
 * cairo surface.
 */
#include "platform/runloop/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

class BarOwner : public ViewController {
public:
    void setBar(std::shared_ptr<NavigationBar> b) { bar = std::move(b); }
    void setEdit(std::shared_ptr<BarButtonItem> b) { edit = std::move(b); }
    void setSegments(std::shared_ptr<SegmentedControl> s) { segments = std::move(s); }
    void onEdit(Control&) { calls.push_back("edit"); }
    // The cast holds because this action is wired only to a SegmentedControl in the layout below.
    // The index is read while the event is being sent, so it must already be the new one.
    void onSegment(Control& c) {
        calls.push_back("segment " + std::to_string(static_cast<SegmentedControl&>(c).selectedSegmentIndex()));
    }
    std::shared_ptr<NavigationBar> bar;
    std::shared_ptr<BarButtonItem> edit;
    std::shared_ptr<SegmentedControl> segments;
    std::vector<std::string> calls;
};

class NavigationBarTest : public ::testing::Test {
protected:
    // The main run loop is shared by the whole process, so TearDown has to take the test clock out
    // again before another test uses it.
    void SetUp() override { RunLoop::main().reset(clock); }
    void TearDown() override { RunLoop::main().reset(); }
    // Layout comes first because an item's frame is set by the bar; converting before that would
    // aim at a stale position. Passing nullptr converts to window coordinates, which the touch
    // calls take. Down and up share one point, which makes a tap with no movement.
    void tap(View const& v, Point p) {
        window->layoutIfNeeded();
        Point w = v.convertPointToView(p, nullptr);
        window->touchDown(1, w);
        window->touchUp(1, w);
    }
    void tapCentre(View const& v) { tap(v, v.bounds().center()); }
    // The name is captured by value because the handler outlives this call. It also holds the
    // fixture's pointer, so the control must not send events after the fixture is gone.
    void count(Control& c, std::string name, unsigned events) {
        c.addTarget(
            nullptr, [this, name](Control&) { events_.push_back(name); }, events);
    }
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(1.0);
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::vector<std::string> events_;
};

}  // namespace

TEST_F(NavigationBarTest, ItemsStackFromBothEdgesAndTheTitleKeepsClearOfThem) {
    auto bar = std::make_shared<NavigationBar>(Rect{0, 0, 320, 44});
    window->addSubview(bar);
    auto close = std::make_shared<BarButtonItem>("Close");
    auto edit = std::make_shared<BarButtonItem>("Edit");
    auto add = std::make_shared<BarButtonItem>("+");
    // Fixes the width, so that the frame expected below can be worked out without measuring text.
    add->setWidth(40);
    bar->setLeftBarButtonItem(close);
    bar->setRightBarButtonItems({edit, add});
    bar->setTitle("A rather long title that cannot fit");
    window->layoutIfNeeded();
    EXPECT_EQ(close->frame().x(), NavigationBar::kMargin);
    // The first item of the right-hand list is the outermost; later ones stack inwards from it.
    EXPECT_EQ(edit->frame().maxX(), 320 - NavigationBar::kMargin);
    // The item ends one gap left of "Edit", so its x is that edge less the gap less its width of
    // 40. Its height of 30 is centred in the bar: (44 - 30) / 2 = 7.
    EXPECT_EQ(add->frame(), (Rect{edit->frame().x() - NavigationBar::kGap - 40, 7, 40, 30}));
    EXPECT_GE(close->frame().width(), BarButtonItem::kMinWidth);
    Rect title = bar->titleLabel()->frame();
    // The title stays centred on the bar, 320 / 2 = 160, although the items on the two sides take
    // up different widths. It has to shrink evenly to clear them.
    EXPECT_FLOAT_EQ(title.midX(), 160);
    EXPECT_GE(title.x(), close->frame().maxX());
    EXPECT_LE(title.maxX(), add->frame().x());
    // A longer title widens its item.
    float before = close->frame().width();
    close->setTitle("Close the browser now");
    window->layoutIfNeeded();
    EXPECT_GT(close->frame().width(), before);
    // Replacing the left items takes the old ones out of the bar.
    bar->setLeftBarButtonItems({});
    EXPECT_EQ(close->superview(), nullptr);
    EXPECT_TRUE(bar->leftBarButtonItems().empty());
}

TEST_F(NavigationBarTest, AnItemFiresOncePerTapAndNeverWhileDisabled) {
    // The bar starts at y 100, so a tap reaches the item only if its point is converted to window
    // coordinates.
    auto bar = std::make_shared<NavigationBar>(Rect{0, 100, 320, 44});
    window->addSubview(bar);
    auto item = std::make_shared<BarButtonItem>("Edit");
    bar->setRightBarButtonItem(item);
    count(*item, "tap", ControlEvent::TouchUpInside);
    tapCentre(*item);
    EXPECT_EQ(events_, std::vector<std::string>{"tap"});
    item->setEnabled(false);
    tapCentre(*item);
    EXPECT_EQ(events_.size(), 1u);
    // Tapping again after enabling shows that the blocked tap was dropped and not kept for later:
    // the count goes from 1 to 2, not 3.
    item->setEnabled(true);
    tapCentre(*item);
    EXPECT_EQ(events_.size(), 2u);
}

TEST_F(NavigationBarTest, ACustomViewGivesItsSizeAndTakesItsOwnTouches) {
    auto bar = std::make_shared<NavigationBar>(Rect{0, 0, 320, 44});
    window->addSubview(bar);
    auto seg = std::make_shared<SegmentedControl>(Rect{0, 0, 150, 30}, std::vector<std::string>{"A", "B"});
    auto item = BarButtonItem::withCustomView(seg);
    bar->setLeftBarButtonItem(item);
    window->layoutIfNeeded();
    // The item takes its 150 by 30 size from the custom view, then is placed like any other left
    // item, again at y 7.
    EXPECT_EQ(item->frame(), (Rect{NavigationBar::kMargin, 7, 150, 30}));
    count(*seg, "changed", ControlEvent::ValueChanged);
    // Two segments share 150 points, 75 each, so x 110 falls in segment 1.
    tap(*seg, {110, 15});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(events_, std::vector<std::string>{"changed"});
    // Disabling the item must also cut off the view inside it: x 20 would otherwise select segment
    // 0.
    item->setEnabled(false);
    tap(*seg, {20, 15});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
}

TEST_F(NavigationBarTest, SegmentsSelectOnATapAndTellOnlyAChange) {
    auto seg = std::make_shared<SegmentedControl>(Rect{10, 10, 300, 30}, std::vector<std::string>{"F", "U", "X"});
    window->addSubview(seg);
    count(*seg, "changed", ControlEvent::ValueChanged);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // Three segments of 100 points each put x 150 in segment 1.
    tap(*seg, {150, 15});
    tap(*seg, {150, 15});  // the same segment again: no change
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(events_, std::vector<std::string>{"changed"});
    // Lifted off the control: nothing.
    window->touchDown(1, seg->convertPointToView({20, 15}, nullptr));
    // The touch began on segment 0 but ends below the control, so the selection stays at 1.
    window->touchUp(1, {5, 300});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    // Set by code: no event; an index of no segment is ignored.
    seg->setSelectedSegmentIndex(0);
    // Valid indices run from 0 to 2, so 3 must leave the selection at 0.
    seg->setSelectedSegmentIndex(3);
    EXPECT_EQ(seg->selectedSegmentIndex(), 0);
    EXPECT_EQ(events_.size(), 1u);
    seg->setEnabled(false);
    // This point lies in segment 2 and would change the selection if the control were enabled.
    tap(*seg, {250, 15});
    EXPECT_EQ(seg->selectedSegmentIndex(), 0);
}

TEST_F(NavigationBarTest, AMomentaryControlTellsEveryTapAndKeepsNoSelection) {
    auto seg = std::make_shared<SegmentedControl>(Rect{0, 0, 200, 30}, std::vector<std::string>{"<", ">"});
    seg->setMomentary(true);
    window->addSubview(seg);
    std::vector<int> seen;
    // Reads the index during the event, the one moment a momentary control shows it. After the
    // event it is back to kNoSegment, as checked at the end.
    seg->addTarget(
        nullptr, [&](Control& c) { seen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
        ControlEvent::ValueChanged);
    tap(*seg, {150, 15});
    tap(*seg, {150, 15});
    window->touchDown(1, {50, 15});
    // Between down and up the pressed segment is known only as the tracked one. With 100 points
    // per segment, x 50 is segment 0.
    EXPECT_EQ(seg->trackedSegmentIndex(), 0);
    window->touchUp(1, {50, 15});
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(seg->trackedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(NavigationBarTest, ALayoutFileBuildsTheBarItsItemsAndTheirActions) {
    // Outlets and actions must be registered before loadText, which looks up their names while
    // building.
    LayoutRegistry::registerOutlet<BarOwner, NavigationBar>("navigationBar", &BarOwner::setBar);
    LayoutRegistry::registerOutlet<BarOwner, BarButtonItem>("editToggle", &BarOwner::setEdit);
    LayoutRegistry::registerOutlet<BarOwner, SegmentedControl>("segmentedButtons", &BarOwner::setSegments);
    LayoutRegistry::registerAction<BarOwner>("onEdit", &BarOwner::onEdit);
    LayoutRegistry::registerAction<BarOwner>("onSegment", &BarOwner::onSegment);
    auto owner = std::make_shared<BarOwner>();
    // Nesting carries meaning here: items inside the bar go to the side they name, and the
    // SegmentedControl inside an item becomes its custom view. The segments attribute is split at
    // the bar character into two titles.
    LayoutLoader::loadText(R"(<layout>
      <object class="View" outlet="view" frame="0 0 320 480">
        <object class="NavigationBar" outlet="navigationBar" frame="0 0 320 44" title="Banks" barStyle="black">
          <object class="BarButtonItem" side="right" title="Edit" outlet="editToggle" enabled="NO">
            <action event="TouchUpInside" selector="onEdit"/>
          </object>
          <object class="BarButtonItem" side="left">
            <object class="SegmentedControl" frame="0 0 120 30" segments="Factory|User" selectedIndex="0"
                    style="bar" outlet="segmentedButtons">
              <action event="ValueChanged" selector="onSegment"/>
            </object>
          </object>
        </object>
      </object>
    </layout>)",
                           "test", *owner);
    // The view has to be in the window, or the taps below would have nothing to hit.
    window->addSubview(owner->view());
    ASSERT_TRUE(owner->bar && owner->edit && owner->segments);
    EXPECT_EQ(owner->bar->title(), "Banks");
    EXPECT_EQ(owner->bar->rightBarButtonItems().size(), 1u);
    ASSERT_EQ(owner->bar->leftBarButtonItems().size(), 1u);
    EXPECT_EQ(owner->bar->leftBarButtonItems()[0]->customView(), owner->segments);
    EXPECT_EQ(owner->segments->numberOfSegments(), 2);
    EXPECT_EQ(owner->segments->titleForSegmentAtIndex(1), "User");
    tapCentre(*owner->edit);  // disabled in the file
    // With 60 points per segment, x 90 is segment 1. The file selected 0, so this is a change and
    // sends the event.
    tap(*owner->segments, {90, 15});
    owner->edit->setEnabled(true);
    tapCentre(*owner->edit);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"segment 1", "edit"}));
    // Two segments allow only the indices 0 and 1, so a selectedIndex of 2 is a layout error,
    // unlike the same mistake made through the setter, which is ignored.
    EXPECT_THROW(
        LayoutLoader::loadText(
            R"(<layout><object class="SegmentedControl" segments="A|B" selectedIndex="2"/></layout>)", "bad", *owner),
        LayoutError);
    EXPECT_THROW(
        LayoutLoader::loadText(R"(<layout><object class="BarButtonItem" side="top"/></layout>)", "bad", *owner),
        LayoutError);
}

TEST_F(NavigationBarTest, TheSelectedSegmentIsDrawnLitAndAMomentaryOneNever) {
    auto draw = [](SegmentedControl& seg) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 30);
        cairo_t* cr = cairo_create(s);
        seg.renderInContext(cr);
        // The context is finished and the surface flushed before the pixels are read directly, as
        // cairo requires for drawing still pending.
        cairo_destroy(cr);
        cairo_surface_flush(s);
        // Blue of the lit face at the middle of each segment's lower half.
        auto blue = [&](int x) {
            // The row offset is counted in bytes by the stride, since a row may be padded, and
            // only then is the address read as 32-bit pixels.
            auto const* p = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(s) +
                                                                   22 * cairo_image_surface_get_stride(s));
            std::uint32_t v = p[x];
            // In ARGB32 the low byte is blue and bits 16 to 23 are red. The difference measures
            // how blue a pixel is, so a neutral grey gives 0 however bright it is.
            return int(v & 0xff) - int((v >> 16) & 0xff);
        };
        // The samples must be taken before the surface is destroyed, as it owns the pixel memory.
        std::pair<int, int> out{blue(8), blue(190)};
        cairo_surface_destroy(s);
        return out;
    };
    SegmentedControl seg(Rect{0, 0, 200, 30}, {"Factory", "User"});
    seg.setSelectedSegmentIndex(1);
    auto [left, right] = draw(seg);
    EXPECT_GT(right, left + 60);
    seg.setMomentary(true);
    auto [mleft, mright] = draw(seg);
    // The same two points must now look nearly alike, although index 1 was selected before the
    // switch to momentary.
    EXPECT_LT(std::abs(mright - mleft), 10);
}
