/*
 * Fills a scroll view with one UXPDFViewPage per page of the document. Loading runs in a fixed
 * order: old page views out, old document released, new one opened, then reformatPages. Page
 * frames come from the bounds at that moment, so a later change of size needs reformatPages again.
 */
#include "widgets/pdf/UXPDFScrollView.h"

#include "platform/ui/LayoutLoader.h"
#include "widgets/pdf/UXPDFView.h"
#include "widgets/pdf/UXPDFViewPage.h"
#include "widgets/views/UXViewExtension.h"

UXPDFScrollView::~UXPDFScrollView() { releaseDocument(); }

void UXPDFScrollView::registerLayoutClass() {
    platform::ui::LayoutRegistry::registerClass<UXPDFScrollView>("UXPDFScrollView");
}

UXPDFScrollView& UXPDFScrollView::initWithPDFDocument(std::optional<std::filesystem::path> const& path) {
    // The page views go before the document they draw.
    UXViewExtension::removeSubviews(*this);
    releaseDocument();
    document_ = UXPDFView::GetPDFDocumentRef(path);
    reformatPages();
    return *this;
}

void UXPDFScrollView::reformatPages() {
    UXViewExtension::removeSubviews(*this);
    if (!document_)
        return;
    int count = UXPDF::pageCount(document_);
    float W = bounds().width(), H = bounds().height();
    for (int i = 0; i < count; ++i) {
        // Three pages in a view 320 wide sit at x 0, 320 and 640, for a content width of 960.
        auto page = std::make_shared<UXPDFViewPage>(platform::ui::Rect{W * float(i), 0, W, H});
        page->setBackgroundColor(platform::ui::Color{0, 0, 0, 0});
        page->setPdfPage(UXPDF::page(document_, i + 1));
        addSubview(page);
    }
    setContentSize({float(count) * W, H});
    setContentOffset({0, 0});
}
