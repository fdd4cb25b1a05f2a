#include "widgets/layers/UXViewFrameDecorator.h"

#include <cairo.h>

#include "platform/ui/LayoutLoader.h"

void UXViewFrameDecorator::registerLayoutClass() {
    platform::ui::LayoutRegistry::registerClass<UXViewFrameDecorator>("UXViewFrameDecorator");
}

// The view layer redraws a view whose size changes, so a new frame is
// always drawn around the new bounds.
void UXViewFrameDecorator::drawRect(cairo_t* cr, platform::ui::Rect) {
    platform::ui::Rect b = bounds();
    cairo_save(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, kLineWidth);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_stroke(cr);
    cairo_restore(cr);
}
