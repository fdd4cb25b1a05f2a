#pragma once
// The first page of a PDF at twice its size.

#include "platform/ui/View.h"
#include "widgets/pdf/UXPDFDocument.h"

#include <filesystem>
#include <optional>

class UXPDFView : public platform::ui::View {
public:
    using View::View;
    // None for no path, an unreadable file or a document without pages.
    static PDFDocumentRef GetPDFDocumentRef(std::optional<std::filesystem::path> const& path);
    // Frame (0, 0) and twice the page's size; a file that cannot be opened
    // gives an empty view of zero size.
    UXPDFView& initWithPDFDocument(std::optional<std::filesystem::path> const& path);
    PDFDocumentRef const& document() const { return document_; }
    PDFPageRef const& page() const { return page_; }
    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;

private:
    PDFDocumentRef document_;
    PDFPageRef page_;
};
