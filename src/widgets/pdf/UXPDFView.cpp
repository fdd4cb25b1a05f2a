/*
 * Loads a document, sizes the frame to its first page and renders that page through Poppler.
 */
#include "widgets/pdf/UXPDFView.h"

PDFDocumentRef UXPDFView::GetPDFDocumentRef(std::optional<std::filesystem::path> const& path) {
    return UXPDF::openDocument(path);
}

UXPDFView& UXPDFView::initWithPDFDocument(std::optional<std::filesystem::path> const& path) {
    page_.reset();
    document_ = GetPDFDocumentRef(path);
    page_ = UXPDF::page(document_, 1);
    double w = 0, h = 0;
    // Leaves w and h at 0 for a null page, so the frame collapses.
    UXPDF::pageSize(page_, w, h);
    setFrame({0, 0, float(2 * w), float(2 * h)});
    setNeedsDisplay();
    return *this;
}

void UXPDFView::drawRect(cairo_t* cr, platform::ui::Rect) {
    if (!page_)
        return;
    cairo_save(cr);
    // Matches the doubled frame: a 300 by 400 page fills 600 by 800.
    cairo_scale(cr, 2, 2);
    poppler_page_render(page_.get(), cr);
    cairo_restore(cr);
}
