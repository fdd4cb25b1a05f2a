#pragma once
// Frame and bounds placement helpers and child removal for any view.

#include "platform/ui/View.h"

namespace UXViewExtension {

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;

void setVisible(View& view, bool visible);
// Removes the last child, again and again, until none is left.
void removeSubviews(View& view);
void moveRelativeXAndY(View& view, float dx, float dy);
void setFrameOrigin(View& view, Point origin);
void setPositionXAndY(View& view, float x, float y);
// Bounds (0, 0, w, h) and the centre in the middle of the rectangle: the
// untransformed box lands on it also when the view has a transform.
void setAbsoluteBounds(View& view, Rect rect);
void setAbsoluteTopLeftPosition(View& view, Point topLeft);
// New bounds, the box's top-left corner kept where it was.
void setTopLeftBounds(View& view, Rect bounds);
void setTopLeftBoundsSize(View& view, Size size);
inline void logRectWithLabel(Rect, char const*) {}
inline void logPointWithLabel(Point, char const*) {}
inline void viewIsChangingOrientation(View&) {}

}  // namespace UXViewExtension
