/*
 * Works out the fit from the current bounds on each draw and renders the page through Poppler.
 */
#include "widgets/pdf/UXPDFViewPage.h"

void UXPDFViewPage::drawRect(cairo_t* cr, platform::ui::Rect) {
    double pw = 0, ph = 0;
    UXPDF::pageSize(pdfPage_, pw, ph);
    platform::ui::Rect b = bounds();
    double W = b.width(), H = b.height();
    if (!pdfPage_ || pw <= 0 || ph <= 0 || W <= 0 || H <= 0)
        return;
    double aspect = pw / ph, d, e;
    // A 300 by 400 page in a 400 by 400 view: 0.75 < 1, so d = 400 and e = 300, with 50 left free
    // on either side.
    if (aspect < W / H) {
        d = H;
        e = aspect * H;
    } else {
        e = W;
        d = W / aspect;
    }
    // Cairo's y axis already points down, as the page's drawing expects.
    cairo_save(cr);
    cairo_translate(cr, b.x() + (W - e) / 2, b.y() + (H - d) / 2);
    cairo_scale(cr, e / pw, d / ph);
    poppler_page_render(pdfPage_.get(), cr);
    cairo_restore(cr);
}
