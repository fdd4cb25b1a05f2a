/*
 * Writes small PDF files, loads them into a scroll view and a single page view, and checks frames
 * and drawn pixels. Good files come from cairo; the damaged or unusual ones are built by hand or
 * cut from a good one. Views are drawn into a picture of their own size, and a few pixels tell
 * whether the right page sits in the right place. Loading replaces what was there before, and a
 * file that cannot be used leaves no pages.
 */
#include "widgets/pdf/UXPDFScrollView.h"

#include "platform/ui/LayoutLoader.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/ViewController.h"
#include "widgets/pdf/UXPDFView.h"
#include "widgets/pdf/UXPDFViewPage.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using orbel::test::RgbaPicture;
using orbel::test::TempFolder;
using platform::ui::Rect;
using platform::ui::Size;

namespace {

// Pages of 612 x 792 points, each filled with one colour.
void writePdf(std::filesystem::path const& file, std::vector<std::array<double, 3>> const& pages) {
    cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), 612, 792);
    cairo_t* cr = cairo_create(s);
    for (auto const& c : pages) {
        cairo_set_source_rgb(cr, c[0], c[1], c[2]);
        cairo_paint(cr);
        cairo_show_page(cr);
    }
    // The file is complete only when the last reference to the surface goes, and the context holds
    // one; both are let go before the file is read.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

// A hand-made PDF of the given objects (numbered from 1) with a correct
// cross-reference table; extra goes into the trailer.
std::string handMadePdf(std::vector<std::string> const& objects, std::string const& extra = {}) {
    std::ostringstream out;
    out << "%PDF-1.4\n";
    std::vector<long> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken just before the object is written, as the cross-reference table must
        // point at the first digit of its number.
        offsets.push_back(long(out.tellp()));
        out << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
    }
    long xref = long(out.tellp());
    // One more than the objects, for the free entry 0 that starts the table.
    out << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
    for (long o : offsets) {
        char line[32];
        // Each entry has to be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the
        // letter, a space and the line end.
        std::snprintf(line, sizeof line, "%010ld 00000 n \n", o);
        out << line;
    }
    // Object 1 is named as the root, so callers must pass the catalog first.
    out << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R " << extra << ">>\nstartxref\n"
        << xref << "\n%%EOF\n";
    return out.str();
}

void write(std::filesystem::path const& file, std::string const& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file can be read
    // straight away.
    std::ofstream(file, std::ios::binary) << bytes;
}

RgbaPicture render(platform::ui::View& view) {
    Rect b = view.bounds();
    auto image = platform::ui::Image::blank(b.size, 1);
    cairo_t* cr = cairo_create(image->surface());
    view.renderInContext(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return orbel::test::pictureOf(*image);
}

class UXPDFTest : public ::testing::Test {
protected:
    TempFolder folder{"pdf"};
    // Built from folder, so it has to be declared after it.
    std::filesystem::path threePages = folder.path() / "help.pdf";
    void SetUp() override { writePdf(threePages, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}); }
};

TEST_F(UXPDFTest, PagesSideBySideOneWidthEach) {
    auto scroll = std::make_shared<UXPDFScrollView>(Rect{0, 0, 320, 460});
    scroll->setContentOffset({0, 0});
    EXPECT_EQ(&scroll->initWithPDFDocument(threePages), scroll.get());
    ASSERT_EQ(scroll->subviews().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto page = std::dynamic_pointer_cast<UXPDFViewPage>(scroll->subviews()[std::size_t(i)]);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->frame(), (Rect{320.f * float(i), 0, 320, 460}));
        EXPECT_TRUE(page->pdfPage());
    }
    EXPECT_EQ(scroll->contentSize(), (Size{960, 460}));
    EXPECT_EQ(scroll->contentOffset(), (platform::ui::Point{0, 0}));

    // 612 x 792 in 320 x 460: 320 wide, about 414 high, centred vertically.
    auto picture = render(*scroll->subviews()[0]);
    auto red = [&](int x, int y) {
        auto const* p = picture.at(x, y);
        return p[0] > 250 && p[1] < 5 && p[3] > 250;
    };
    auto clear = [&](int x, int y) { return picture.at(x, y)[3] == 0; };
    // The width limits the scale: 320 / 612 = 0.523, and 792 x 0.523 is about 414. That leaves
    // (460 - 414) / 2 = 23 above and below, so the page covers rows 23 to 437.
    EXPECT_TRUE(clear(160, 20));
    EXPECT_TRUE(red(160, 25));
    EXPECT_TRUE(red(1, 230));
    EXPECT_TRUE(red(318, 230));
    EXPECT_TRUE(red(160, 435));
    EXPECT_TRUE(clear(160, 439));
    auto blue = render(*scroll->subviews()[2]);
    EXPECT_GT(blue.at(160, 230)[2], 250);

    // Unloading removes the pages and keeps the content size.
    scroll->initWithPDFDocument(std::nullopt);
    EXPECT_TRUE(scroll->subviews().empty());
    EXPECT_FALSE(scroll->document());
    EXPECT_EQ(scroll->contentSize(), (Size{960, 460}));
}

TEST_F(UXPDFTest, MadeByLayoutFilesThenLoaded) {
    UXPDFScrollView::registerLayoutClass();
    platform::ui::ViewController owner;
    auto objects = platform::ui::LayoutLoader::loadText(
        R"(<layout><object class="UXPDFScrollView" frame="0 0 320 460"/></layout>)", "help.xml", owner);
    ASSERT_EQ(objects.size(), 1u);
    auto scroll = std::dynamic_pointer_cast<UXPDFScrollView>(objects[0]);
    ASSERT_TRUE(scroll);
    scroll->initWithPDFDocument(threePages);
    EXPECT_EQ(scroll->subviews().size(), 3u);
}

TEST_F(UXPDFTest, FirstPageAtTwiceItsSize) {
    UXPDFView view;
    view.initWithPDFDocument(threePages);
    // Twice 612 x 792. The pixel near the far corner shows that the page is enlarged too and not
    // just the frame.
    EXPECT_EQ(view.frame(), (Rect{0, 0, 1224, 1584}));
    auto picture = render(view);
    EXPECT_GT(picture.at(1200, 1500)[0], 250);

    // The page loaded above must not survive a failed load.
    view.initWithPDFDocument(folder.path() / "missing.pdf");
    EXPECT_EQ(view.frame(), (Rect{0, 0, 0, 0}));
    EXPECT_FALSE(view.page());
}

TEST_F(UXPDFTest, BadFilesGiveNoDocument) {
    std::string whole;
    {
        std::ifstream in(threePages, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string const catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string const noPages = handMadePdf({catalog, "<< /Type /Pages /Kids [] /Count 0 >>"});
    std::vector<std::string> const onePage = {catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"};
    auto withLock = onePage;
    // Becomes object 4, the number that the trailer's Encrypt entry names. Each string of 64 hex
    // digits stands for 32 bytes.
    withLock.push_back("<< /Filter /Standard /V 1 /R 2 /P -44 /O <" + std::string(64, 'A') + "> /U <" +
                       std::string(64, '5') + "> >>");
    // A password the empty one does not open.
    std::string const locked = handMadePdf(
        withLock, "/Encrypt 4 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>] ");
    write(folder.path() / "open.pdf", handMadePdf(onePage));
    // The same builder gives a readable one-page file, so the hand-made cases below fail for their
    // content and not for a malformed table.
    ASSERT_EQ(UXPDF::pageCount(UXPDFView::GetPDFDocumentRef(folder.path() / "open.pdf")), 1);
    struct Bad {
        char const* name;
        std::string bytes;
    };
    std::vector<Bad> cases = {
        {"empty", ""},
        {"truncated", whole.substr(0, 40)},
        {"not a PDF", "Hello, this is plain text and no PDF at all.\n"},
        {"no pages", noPages},
        {"locked", locked},
    };
    auto scroll = std::make_shared<UXPDFScrollView>(Rect{0, 0, 320, 460});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = folder.path() / (std::string(c.name) + ".pdf");
        write(file, c.bytes);
        EXPECT_FALSE(UXPDFView::GetPDFDocumentRef(file));
        // Good pages go in first, so an empty list afterwards shows that the bad file cleared
        // them.
        scroll->initWithPDFDocument(threePages);
        scroll->initWithPDFDocument(file);
        EXPECT_TRUE(scroll->subviews().empty());
        UXPDFView view;
        view.initWithPDFDocument(file);
        EXPECT_EQ(view.frame().size, (Size{0, 0}));
    }
    EXPECT_FALSE(UXPDFView::GetPDFDocumentRef(folder.path() / "missing.pdf"));
    EXPECT_FALSE(UXPDFView::GetPDFDocumentRef(folder.path()));  // a folder
    EXPECT_FALSE(UXPDFView::GetPDFDocumentRef(std::nullopt));
}

}  // namespace
