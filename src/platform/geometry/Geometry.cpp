/*
 * Works out overlaps, unions and affine maps of rectangles as plain values, going from origin and
 * size to edges and back. Degenerate input gives a fixed result instead of an error: no overlap
 * yields an empty rectangle, a singular matrix the identity. A rectangle is mapped through the
 * point mapping, by one corner or by four, depending on the matrix.
 */
#include "platform/geometry/Geometry.h"

#include <algorithm>

namespace platform::geometry {

Rect Rect::intersection(Rect const& o) const {
    float x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    float x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Edges that only touch count as no overlap: x from 0 to 10 against 10 to 20 gives x0 = x1 =
    // 10.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(Rect const& o) const {
    // Negative sizes count as empty too, so such a rectangle adds nothing to the union.
    if (isEmpty())
        return o;
    if (o.isEmpty())
        return *this;
    float x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    float x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::rotation(float radians) {
    float s = std::sin(radians), c = std::cos(radians);
    return {c, s, -s, c, 0, 0};
}

Rect AffineTransform::apply(Rect const& r) const {
    if (isAxisAligned()) {
        Point p = apply(r.origin);
        Size s = applyToSize(r.size);
        Rect m{p, s};
        return {m.minX(), m.minY(), m.maxX() - m.minX(), m.maxY() - m.minY()};  // a flip keeps a positive size
    }
    // Under rotation or shear any corner can become the outermost, so all four are mapped.
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}), apply(Point{r.minX(), r.maxY()}),
                  apply(Point{r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto const& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Order matters: a translation by (5, 0) then a scale by 2 gives tx = 5 * 2 = 10, the reverse
// gives 5.
AffineTransform AffineTransform::then(AffineTransform const& n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
            c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det))
        return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

}  // namespace platform::geometry
