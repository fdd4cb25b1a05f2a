/*
 * Paints the held image, if there is one, at its own size from the drawing point, whatever the
 * dirty rectangle.
 */
#include "widgets/images/UXImageInView.h"

#include "platform/ui/LayoutLoader.h"

using namespace platform::ui;

void UXImageInView::DrawImage(cairo_t* cr) const {
    if (mpImageToDraw_)
        mpImageToDraw_->drawInRect(cr, {mDrawingPoint_, mpImageToDraw_->size()});
}

void UXImageInView::drawRect(cairo_t* cr, Rect) { DrawImage(cr); }

void registerUXImageInViewLayoutClass() { LayoutRegistry::registerClass<UXImageInView>("UXImageInView"); }
