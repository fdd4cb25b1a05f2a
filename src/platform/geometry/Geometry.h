#pragma once
// Points, sizes and rectangles in points (floats), with y growing down.
// A rectangle holds its left and top edges and not its right and bottom ones.

#include <cmath>

namespace platform::geometry {

struct Point {
    float x = 0, y = 0;
    friend bool operator==(Point, Point) = default;
};

struct Size {
    float width = 0, height = 0;
    friend bool operator==(Size, Size) = default;
};

struct EdgeInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(EdgeInsets, EdgeInsets) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin{x, y}, size{w, h} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    float x() const { return origin.x; }
    float y() const { return origin.y; }
    float width() const { return size.width; }
    float height() const { return size.height; }
    float minX() const { return std::fmin(origin.x, origin.x + size.width); }
    float minY() const { return std::fmin(origin.y, origin.y + size.height); }
    float maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    float maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    float midX() const { return origin.x + size.width / 2; }
    float midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect offset(float dx, float dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // Grows by d on every side (shrinks for negative d).
    Rect inset(float d) const { return inset(EdgeInsets{d, d, d, d}); }
    Rect inset(EdgeInsets e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
    }
    Rect outset(float d) const { return inset(-d); }
    // Empty (all zero) when they do not overlap.
    Rect intersection(Rect const& o) const;
    Rect unionWith(Rect const& o) const;

    friend bool operator==(Rect const&, Rect const&) = default;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise on screen for positive radians (y grows down).
    static AffineTransform rotation(float radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // No rotation or shear: rectangles stay upright.
    bool isAxisAligned() const { return b == 0 && c == 0; }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size applyToSize(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the mapped rectangle.
    Rect apply(Rect const& r) const;
    // This first, then next.
    AffineTransform then(AffineTransform const& next) const;
    AffineTransform translated(float x, float y) const { return translation(x, y).then(*this); }
    AffineTransform scaled(float sx, float sy) const { return scale(sx, sy).then(*this); }
    AffineTransform rotated(float radians) const { return rotation(radians).then(*this); }
    // Identity when not invertible.
    AffineTransform inverted() const;

    friend bool operator==(AffineTransform const&, AffineTransform const&) = default;
};

}  // namespace platform::geometry

// Small arithmetic on points and sizes.
namespace MoreCalcs {
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

inline Point pointAddTo(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
// p minus q.
inline Point pointSubtractFrom(Point p, Point q) { return {p.x - q.x, p.y - q.y}; }
inline Point pointMultiplyBy(Point p, float f) { return {p.x * f, p.y * f}; }
inline Rect rectFromPoint(Point p) { return {0, 0, p.x, p.y}; }
inline Rect rectFromSize(Size s) { return {0, 0, s.width, s.height}; }
inline Point pointFromSize(Size s) { return {s.width, s.height}; }
inline Size sizeFromPoint(Point p) { return {p.x, p.y}; }
}  // namespace MoreCalcs
