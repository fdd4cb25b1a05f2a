#pragma once
// The pages of one PDF side by side, one view width each.

#include "platform/ui/ScrollView.h"
#include "widgets/pdf/UXPDFDocument.h"

#include <filesystem>
#include <optional>

class UXPDFScrollView : public platform::ui::ScrollView, public platform::ui::ScrollViewDelegate {
public:
    using ScrollView::ScrollView;
    ~UXPDFScrollView() override;
    // Layout files can make it by its name once this has run.
    static void registerLayoutClass();

    // Drops the document held, opens the one at path (none unloads) and
    // lays out its pages.
    UXPDFScrollView& initWithPDFDocument(std::optional<std::filesystem::path> const& path);
    // Page views at (W i, 0, W, H); content size (count W, H), offset 0.
    // Without a document only the page views go.
    void reformatPages();
    void releaseDocument() { document_.reset(); }
    PDFDocumentRef const& document() const { return document_; }

private:
    PDFDocumentRef document_;
};
