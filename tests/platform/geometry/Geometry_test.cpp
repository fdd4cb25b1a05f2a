/*
 * Checks rectangles, affine transforms and the small point and size helpers against values worked
 * out by hand. Whole numbers are compared exactly, while results that pass through a rotation get
 * a small tolerance.
 */
#include "platform/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::geometry;

TEST(Rect, LeftAndTopEdgesInsideRightAndBottomOutside) {
    Rect r{10, 20, 30, 40};
    struct Case {
        Point p;
        bool inside;
    } const cases[] = {{{10, 20}, true},  {{39.99f, 59.99f}, true}, {{40, 30}, false},
                       {{20, 60}, false}, {{9.99f, 30}, false},     {{25, 19.99f}, false}};
    for (auto const& c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    // With zero width the left edge is also the right edge, which lies outside, so not even the
    // corner is contained.
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains({0, 0}));
}

TEST(Rect, IntersectionUnionAndInsets) {
    Rect a{0, 0, 100, 50}, b{50, 25, 100, 100};
    EXPECT_EQ(a.intersection(b), (Rect{50, 25, 50, 25}));
    EXPECT_EQ(a.intersection({200, 0, 10, 10}), Rect{});
    EXPECT_EQ(a.unionWith(b), (Rect{0, 0, 150, 125}));
    // The insets count as top, left, bottom, right: x is 2, y is 1, the width 100 - 2 - 4 = 94 and
    // the height 50 - 1 - 3 = 46.
    EXPECT_EQ(a.inset(EdgeInsets{1, 2, 3, 4}), (Rect{2, 1, 94, 46}));
    EXPECT_EQ(a.outset(10), (Rect{-10, -10, 120, 70}));
}

TEST(AffineTransform, ComposesInvertsAndBoundsRectangles) {
    // The receiver acts first: (1, 1) scales to (2, 3) and moves to (12, 23). The other order
    // would give (22, 63).
    auto t = AffineTransform::scale(2, 3).then(AffineTransform::translation(10, 20));
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 23}));
    Point back = t.inverted().apply(Point{12, 23});
    EXPECT_FLOAT_EQ(back.x, 1);
    EXPECT_FLOAT_EQ(back.y, 1);
    EXPECT_EQ(AffineTransform::scale(0, 1).inverted(), AffineTransform{});  // singular: identity
    auto quarter = AffineTransform::rotation(float(M_PI / 2));
    Point p = quarter.apply(Point{1, 0});  // clockwise on a y-down screen
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    // The turned corners span x from -10 to 0 and y from 0 to 20, so width and height trade
    // places.
    Rect box = quarter.apply(Rect{0, 0, 20, 10});
    EXPECT_NEAR(box.x(), -10, 1e-5);
    EXPECT_NEAR(box.width(), 10, 1e-5);
    EXPECT_NEAR(box.height(), 20, 1e-5);
    EXPECT_EQ(AffineTransform::scale(-1, 1).apply(Rect{0, 0, 20, 10}), (Rect{-20, 0, 20, 10}));
}

TEST(MoreCalcs, PointAndSizeArithmetic) {
    using namespace MoreCalcs;
    EXPECT_EQ(pointAddTo({1, 2}, {3, 5}), (Point{4, 7}));
    // The second point is taken from the first: 1 - 3 = -2 and 2 - 5 = -3.
    EXPECT_EQ(pointSubtractFrom({1, 2}, {3, 5}), (Point{-2, -3}));
    EXPECT_EQ(pointMultiplyBy({1, -2}, 1.5f), (Point{1.5f, -3}));
    EXPECT_EQ(rectFromPoint({3, 4}), (Rect{0, 0, 3, 4}));
    EXPECT_EQ(rectFromSize({5, 6}), (Rect{0, 0, 5, 6}));
    EXPECT_EQ(pointFromSize({7, 8}), (Point{7, 8}));
    EXPECT_EQ(sizeFromPoint({9, 10}), (Size{9, 10}));
}
