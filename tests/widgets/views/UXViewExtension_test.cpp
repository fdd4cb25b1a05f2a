/*
 * Checks the helpers that place views by their top left corner, the removal of all children, and a
 * scroll view that takes its content size from its first child when a layout is loaded. The
 * placement steps share one view, so each expected frame builds on the step before it.
 */
#include "widgets/views/UXViewExtension.h"

#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ViewController.h"
#include "widgets/views/UXScrollView.h"

#include <gtest/gtest.h>

using namespace UXViewExtension;

namespace {

TEST(UXViewExtension, PlacesFramesAndBounds) {
    View v;
    v.setBounds({0, 0, 100, 50});
    v.setCenter({100, 100});
    // The view covers {50, 75, 100, 50} here. Its corner stays while the width doubles, which
    // moves the centre from 100 to 50 + 200 / 2 = 150.
    setTopLeftBounds(v, {0, 0, 200, 50});
    EXPECT_EQ(v.center(), (Point{150, 100}));
    EXPECT_EQ(v.frame(), (Rect{50, 75, 200, 50}));
    setTopLeftBoundsSize(v, {20, 10});
    EXPECT_EQ(v.frame(), (Rect{50, 75, 20, 10}));

    moveRelativeXAndY(v, 5, -5);
    EXPECT_EQ(v.frame(), (Rect{55, 70, 20, 10}));
    setPositionXAndY(v, 1, 2);
    EXPECT_EQ(v.frame(), (Rect{1, 2, 20, 10}));

    // The untransformed box goes to the rectangle, whatever the transform.
    v.setTransform(platform::ui::AffineTransform::rotation(0.5f));
    setAbsoluteBounds(v, {10, 20, 40, 30});
    EXPECT_EQ(v.bounds(), (Rect{0, 0, 40, 30}));
    // A turned view's frame is the box around it, so bounds and centre are compared instead: 10 +
    // 40 / 2 = 30 and 20 + 30 / 2 = 35.
    EXPECT_EQ(v.center(), (Point{30, 35}));
    setAbsoluteTopLeftPosition(v, {0, 0});
    EXPECT_EQ(v.center(), (Point{20, 15}));

    setVisible(v, false);
    EXPECT_TRUE(v.isHidden());
    setVisible(v, true);
    EXPECT_FALSE(v.isHidden());
}

TEST(UXViewExtension, RemovesEveryChildLastFirst) {
    auto parent = std::make_shared<View>();
    // These pointers keep the children alive after their removal, so that their parent can still
    // be asked for.
    std::vector<std::shared_ptr<View>> kids;
    for (int i = 0; i < 3; ++i)
        kids.push_back(std::make_shared<View>()), parent->addSubview(kids.back());
    removeSubviews(*parent);
    EXPECT_TRUE(parent->subviews().empty());
    for (auto const& k : kids)
        EXPECT_EQ(k->superview(), nullptr);
}

TEST(UXScrollView, ContentSizeFromItsFirstChild) {
    // The layout names the class as text, so it has to be registered before loading.
    UXScrollView::registerLayoutClass();
    platform::ui::ViewController owner;
    auto objects = platform::ui::LayoutLoader::loadText(
        R"(<layout><object class="UXScrollView" frame="0 0 320 200"><object class="View" frame="0 0 900 150"/>)"
        R"(<object class="View" frame="0 0 5 5"/></object><object class="UXScrollView" frame="0 0 10 10"/></layout>)",
        "scroll.xml", owner);
    ASSERT_EQ(objects.size(), 2u);
    auto scroll = std::dynamic_pointer_cast<UXScrollView>(objects[0]);
    ASSERT_TRUE(scroll);
    // The second child, 5 x 5, does not count.
    EXPECT_EQ(scroll->contentSize(), (platform::ui::Size{900, 150}));
    auto empty = std::dynamic_pointer_cast<UXScrollView>(objects[1]);
    EXPECT_EQ(empty->contentSize(), (platform::ui::Size{0, 0}));
}

}  // namespace
