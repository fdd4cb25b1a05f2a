#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(View, FrameFollowsCenterBoundsAndTransform) {
    auto v = std::make_shared<View>(Rect{10, 20, 100, 50});
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
    v->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(v->frame(), (Rect{-40, -5, 200, 100}));
    v->setTransform({});
    v->setBounds({5, 5, 100, 50});  // an offset origin moves the content, not the frame
    EXPECT_EQ(v->frame(), (Rect{10, 20, 100, 50}));
}

TEST(View, PointConversionThroughNestedTransforms) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto a = std::make_shared<View>(Rect{100, 100, 100, 100});
    auto b = std::make_shared<View>(Rect{10, 10, 20, 20});
    root->addSubview(a);
    a->addSubview(b);
    a->setTransform(AffineTransform::rotation(float(M_PI / 2)));  // quarter turn about a's centre
    Point p = b->convertPointToView({0, 0}, root.get());
    // b's origin is (10, 10) in a: 40 left and above a's centre (150, 150), turned clockwise.
    EXPECT_NEAR(p.x, 190, 1e-3);
    EXPECT_NEAR(p.y, 110, 1e-3);
    Point back = b->convertPointFromView(p, root.get());
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST(View, SubviewOrderAndTags) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    b->setTag(7);
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubviewBelow(c, *a);
    ASSERT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    root->bringSubviewToFront(*c);
    EXPECT_EQ(root->subviews().back(), c);
    root->addSubview(a);  // again: moves to the top, not added twice
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, c, a}));
    EXPECT_EQ(root->viewWithTag(7), b);
    a->addSubview(root);  // a cycle is refused
    EXPECT_TRUE(a->subviews().empty());
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(root->subviews().size(), 2u);
}

TEST(View, IdsAreSerialsNotAddresses) {
    auto a = std::make_shared<View>();
    auto id = a->id();
    a.reset();
    auto b = std::make_shared<View>();  // may take a's address, never its id
    EXPECT_GT(b->id(), id);
}

namespace {
class CallsBase : public View {
public:
    using View::View;
    void drawRect(cairo_t* cr, Rect r) override {
        View::drawRect(cr, r);
        if (!drawing)
            return;
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
    }
    bool drawing = true;
};
}  // namespace

TEST(View, OnlyViewsThatDrawKeepABacking) {
    View plain(Rect{0, 0, 10, 10});
    EXPECT_FALSE(plain.displayIfNeeded(2));
    EXPECT_EQ(plain.backing(), nullptr);
    CallsBase drawn(Rect{0, 0, 10, 10});  // draws after calling the base, as subclasses do
    EXPECT_TRUE(drawn.displayIfNeeded(2));
    ASSERT_NE(drawn.backing(), nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(drawn.backing()), 20);
    drawn.drawing = false;
    drawn.setNeedsDisplay();
    EXPECT_FALSE(drawn.displayIfNeeded(2));
    EXPECT_EQ(drawn.backing(), nullptr);
    drawn.drawing = true;
    drawn.setNeedsDisplay();  // drawing again after a blank turn
    EXPECT_TRUE(drawn.displayIfNeeded(2));
}
