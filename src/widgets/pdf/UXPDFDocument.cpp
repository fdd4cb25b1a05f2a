/*
 * Wraps Poppler's GObject pointers in shared_ptr with g_object_unref as the deleter. Failure
 * travels as null. A null document counts 0 pages, so page gives null for it, and pageSize answers
 * 0 by 0 for a null page.
 */
#include "widgets/pdf/UXPDFDocument.h"

namespace UXPDF {

PDFDocumentRef openDocument(std::optional<std::filesystem::path> const& path) {
    if (!path || path->empty())
        return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec))
        return nullptr;
    GError* error = nullptr;
    // g_filename_to_uri refuses relative paths, hence the absolute one.
    gchar* uri = g_filename_to_uri(std::filesystem::absolute(*path, ec).c_str(), nullptr, &error);
    if (uri == nullptr) {
        g_clear_error(&error);
        return nullptr;
    }
    PopplerDocument* doc = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    g_clear_error(&error);
    if (doc == nullptr)
        return nullptr;
    PDFDocumentRef ref(doc, [](PopplerDocument* d) { g_object_unref(d); });
    // The document already belongs to ref, so returning here also unrefs it.
    if (poppler_document_get_n_pages(doc) <= 0)
        return nullptr;
    return ref;
}

int pageCount(PDFDocumentRef const& document) { return document ? poppler_document_get_n_pages(document.get()) : 0; }

PDFPageRef page(PDFDocumentRef const& document, int number) {
    if (number < 1 || number > pageCount(document))
        return nullptr;
    // Poppler counts pages from 0: number 1 is index 0.
    PopplerPage* p = poppler_document_get_page(document.get(), number - 1);
    if (p == nullptr)
        return nullptr;
    return PDFPageRef(p, [](PopplerPage* q) { g_object_unref(q); });
}

void pageSize(PDFPageRef const& page, double& width, double& height) {
    width = height = 0;
    if (page)
        poppler_page_get_size(page.get(), &width, &height);
}

}  // namespace UXPDF
