/*
 * Shows, empties, moves and resizes views through small free functions that work either on the
 * frame or on bounds and center.
 */
#include "widgets/views/UXViewExtension.h"

namespace UXViewExtension {

void setVisible(View& view, bool visible) { view.setHidden(!visible); }

void removeSubviews(View& view) {
    while (!view.subviews().empty()) {
        // Copied rather than referenced, since the removal changes the list it came from.
        auto last = view.subviews().back();
        last->removeFromSuperview();
    }
}

void moveRelativeXAndY(View& view, float dx, float dy) {
    Rect f = view.frame();
    view.setFrame(f.offset(dx, dy));
}

void setFrameOrigin(View& view, Point origin) {
    Rect f = view.frame();
    f.origin = origin;
    view.setFrame(f);
}

void setPositionXAndY(View& view, float x, float y) { setFrameOrigin(view, {x, y}); }

void setAbsoluteBounds(View& view, Rect r) {
    view.setBounds({0, 0, r.width(), r.height()});
    view.setCenter(r.center());
}

void setAbsoluteTopLeftPosition(View& view, Point topLeft) { setAbsoluteBounds(view, {topLeft, view.bounds().size}); }

// Resizes while the top left corner stays put. With center 50,50 and size 40 x 20 the corner is
// 30,40; a new size of 60 x 40 moves the center to 60,60, which gives the same corner.
void setTopLeftBounds(View& view, Rect bounds) {
    Point c = view.center();
    Size old = view.bounds().size;
    view.setBounds(bounds);
    view.setCenter({c.x - old.width / 2 + bounds.width() / 2, c.y - old.height / 2 + bounds.height() / 2});
}

void setTopLeftBoundsSize(View& view, Size size) { setTopLeftBounds(view, {view.bounds().origin, size}); }

}  // namespace UXViewExtension
