#pragma once
// Poppler documents and pages, released with their last holder. A page
// keeps its document alive.

#include <poppler.h>

#include <filesystem>
#include <memory>
#include <optional>

using PDFDocumentRef = std::shared_ptr<PopplerDocument>;
using PDFPageRef = std::shared_ptr<PopplerPage>;

namespace UXPDF {

// The opened document, or none for no path, a file that is missing, not a
// PDF, damaged past repair, locked by a password, or without pages.
PDFDocumentRef openDocument(std::optional<std::filesystem::path> const& path);
int pageCount(PDFDocumentRef const& document);
// Page number from 1; none outside the document.
PDFPageRef page(PDFDocumentRef const& document, int number);
// The page's size in PDF points.
void pageSize(PDFPageRef const& page, double& width, double& height);

}  // namespace UXPDF
