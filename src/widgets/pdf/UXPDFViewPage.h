#pragma once
// One PDF page drawn upright, centred and fitted into the view, keeping its
// aspect ratio.

#include "platform/ui/View.h"
#include "widgets/pdf/UXPDFDocument.h"

class UXPDFViewPage : public platform::ui::View {
public:
    using View::View;
    PDFPageRef const& pdfPage() const { return pdfPage_; }
    void setPdfPage(PDFPageRef page) { pdfPage_ = std::move(page), setNeedsDisplay(); }
    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;

private:
    PDFPageRef pdfPage_;
};
