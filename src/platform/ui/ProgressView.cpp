/*
 * Draws a bar in two filled rectangles, the whole track and then the done part over it, and asks
 * for a redraw when the stored fraction changes.
 */
#include "platform/ui/ProgressView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/LayoutLoader.h"

namespace platform::ui {

void ProgressView::registerLayoutClass() { LayoutRegistry::registerClass<ProgressView>("ProgressView"); }

void ProgressView::setProgress(float progress) {
    // NaN counts as nothing done.
    float p = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    if (p == progress_)
        return;
    progress_ = p;
    setNeedsDisplay();
}

void ProgressView::drawRect(cairo_t* cr, Rect) {
    Rect b = bounds();
    auto fill = [cr](Color c, double x, double y, double w, double h) {
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    };
    fill(track_, b.x(), b.y(), b.width(), b.height());
    // At progress 0.25 a bar 200 wide is filled for 50 from its left edge.
    fill(fill_, b.x(), b.y(), double(b.width()) * progress_, b.height());
}

}  // namespace platform::ui
