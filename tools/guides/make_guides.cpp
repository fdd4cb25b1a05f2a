// Draws the two quick start guides, our own text and pictures of both
// screens, as PDFs: Vert_QSG.pdf (pages shaped for the portrait panel) and
// Horiz_QSG.pdf (for the landscape one).
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Renders two short PDFs with cairo, one per screen orientation, into the folder given on the
// command line. For each file writeGuide walks the list from pages() and paints background, title,
// paragraphs, optional picture and page number before emitting the page. Text flows downwards
// through the y that paragraph returns, and in portrait that y also decides how much room the
// picture gets. Pictures are plain functions sharing one signature, so the page loop needs no
// knowledge of what they draw. Colour, font and font size are state of the shared cairo context,
// so each step sets what it needs before drawing.
struct Page {
    std::string title;
    std::vector<std::string> paragraphs;
    // Null means a page of text only; writeGuide tests for it before the call.
    void (*picture)(cairo_t*, double x, double y, double w, double h);
};

void rgb(cairo_t* cr, double r, double g, double b) { cairo_set_source_rgb(cr, r, g, b); }

void box(cairo_t* cr, double x, double y, double w, double h, double r, double g, double b) {
    rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Three discs painted from largest to smallest, each covering the middle of the one before, so the
// order matters. The end angle is just over two pi, which closes the circle.
void platter(cairo_t* cr, double cx, double cy, double radius) {
    rgb(cr, 0.10, 0.10, 0.11);
    cairo_arc(cr, cx, cy, radius, 0, 6.2832);
    cairo_fill(cr);
    rgb(cr, 0.85, 0.45, 0.10);
    cairo_arc(cr, cx, cy, radius * 0.35, 0, 6.2832);
    cairo_fill(cr);
    rgb(cr, 0.85, 0.85, 0.85);
    cairo_arc(cr, cx, cy, radius * 0.06, 0, 6.2832);
    cairo_fill(cr);
}

// The y is the text's baseline, not its top. White and the given size stay set on the context
// afterwards.
void caption(cairo_t* cr, double x, double y, std::string const& text, double size = 7) {
    cairo_set_font_size(cr, size);
    rgb(cr, 1, 1, 1);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// The portrait screen: top bar, two decks stacked, the mixer beside them.
void portraitScreen(cairo_t* cr, double x, double y, double w, double h) {
    // The smaller ratio keeps the proportions and fits both ways. An area of 292 by 300 gives
    // min(0.9125, 0.625) = 0.625, so the screen becomes 200 by 300 with 46 free on each side.
    double const s = std::min(w / 320, h / 480);
    cairo_save(cr);
    // The move comes before the scaling, so the centring offsets count in page units. From here
    // on, coordinates are those of a 320 by 480 screen.
    cairo_translate(cr, x + (w - 320 * s) / 2, y + (h - 480 * s) / 2);
    cairo_scale(cr, s, s);
    box(cr, 0, 0, 320, 480, 0.18, 0.18, 0.20);
    box(cr, 0, 0, 320, 26, 0.30, 0.30, 0.34);
    caption(cr, 8, 17, "Settings   Help   Info", 11);
    platter(cr, 160, 135, 95);
    platter(cr, 160, 360, 95);
    box(cr, 282, 40, 30, 420, 0.26, 0.26, 0.30);
    caption(cr, 284, 250, "Mix", 10);
    caption(cr, 16, 56, "Deck A", 12);
    caption(cr, 16, 282, "Deck B", 12);
    // Besides the transform, this puts back the colour and font size the captions changed.
    cairo_restore(cr);
}

// The landscape screen: both decks side by side, the mixer between them.
void landscapeScreen(cairo_t* cr, double x, double y, double w, double h) {
    // On the 480 by 252 page the area is 210.4 by 220, so the width decides: the scale is about
    // 0.438 and some 40 points stay free above and below.
    double const s = std::min(w / 480, h / 320);
    cairo_save(cr);
    cairo_translate(cr, x + (w - 480 * s) / 2, y + (h - 320 * s) / 2);
    cairo_scale(cr, s, s);
    box(cr, 0, 0, 480, 320, 0.18, 0.18, 0.20);
    box(cr, 0, 0, 480, 26, 0.30, 0.30, 0.34);
    caption(cr, 8, 17, "Settings   Help   Info", 11);
    platter(cr, 112, 176, 98);
    platter(cr, 368, 176, 98);
    box(cr, 222, 40, 36, 270, 0.26, 0.26, 0.30);
    caption(cr, 226, 180, "Mix", 10);
    cairo_restore(cr);
}

// Two pads rows and an effect pad.
void padsPicture(cairo_t* cr, double x, double y, double w, double h) {
    // The drawing is 5 sides wide and at most 3.1 high: three columns end at 3.05 sides, and the
    // tall pad spans 3.3 to 5.
    double const side = std::min(w / 5, h / 3.2);
    double const left = x + (w - 5 * side) / 2;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            box(cr, left + c * side * 1.05, y + r * side * 1.05, side * 0.95, side * 0.95, 0.20 + 0.1 * c, 0.35,
                0.55 - 0.1 * r);
    box(cr, left + 3.3 * side, y, 1.7 * side, 3.1 * side, 0.12, 0.22, 0.16);
    rgb(cr, 0.4, 0.9, 0.5);
    cairo_arc(cr, left + 4.1 * side, y + 1.2 * side, side * 0.15, 0, 6.2832);
    cairo_fill(cr);
}

// Words laid out in lines no wider than width; the y after the last line.
double paragraph(cairo_t* cr, std::string const& text, double x, double y, double width, double size) {
    // Must precede the measuring below, since text extents depend on the current font size.
    cairo_set_font_size(cr, size);
    std::istringstream words(text);
    std::string line, word;
    // Draws the collected line at y, then moves y down; at size 11 the step is 14.85.
    auto flush = [&] {
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, line.c_str());
        y += size * 1.35;
        line.clear();
    };
    while (words >> word) {
        std::string const next = line.empty() ? word : line + " " + word;
        cairo_text_extents_t e;
        cairo_text_extents(cr, next.c_str(), &e);
        // A word too wide for the line still gets a line to itself: without the empty check, a
        // blank line would be drawn before it.
        if (e.x_advance > width && !line.empty()) {
            flush();
            line = word;
        } else {
            line = next;
        }
    }
    // The loop draws a line only when the next word overflows it, so the last one is still waiting
    // here.
    if (!line.empty())
        flush();
    // Half a size separates paragraphs. Two lines at size 11 starting from y 48 return 83.2.
    return y + size * 0.5;
}

// The text is the same for both orientations; only the screen picture on the first two pages
// differs.
std::vector<Page> pages(bool landscape) {
    auto screen = landscape ? landscapeScreen : portraitScreen;
    return {
        {"Welcome to OrbelDJ",
         {"Two decks, a mixer, a sampler and effects. Turn the device to switch between the portrait and the "
          "landscape screen.",
          "The top bar opens the settings, this help and the information page."},
         screen},
        {"Playing a mix",
         {"Tap a deck's title to choose a song. Play starts the deck; the platter scratches and nudges.",
          "Sync matches the other deck's tempo. Move the crossfader to pass from one deck to the other."},
         screen},
        {"Pads and effects",
         {"The sampler's nine pads play short sounds of the current bank; hold a pad to loop it.",
          "Drag the finger on the effect pad to change the effect while it plays."},
         padsPicture},
        {"Recording and sharing",
         {"Record your mix from the mixer. Recordings can be played, renamed, converted and sent by mail or "
          "over Wi-Fi.",
          "Tech support and the user's manual open in your web browser."},
         nullptr},
    };
}

bool writeGuide(std::filesystem::path const& file, double W, double H, bool landscape) {
    // A PDF surface measures in points. Cairo keeps errors in the surface instead of throwing, so
    // one status check at the end is enough.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), W, H);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    auto const all = pages(landscape);
    for (std::size_t i = 0; i < all.size(); ++i) {
        Page const& p = all[i];
        // Must come first on each page, as it paints over the whole area.
        box(cr, 0, 0, W, H, 0.08, 0.08, 0.10);
        rgb(cr, 1, 0.6, 0.15);
        cairo_set_font_size(cr, 18);
        cairo_move_to(cr, 14, 28);
        cairo_show_text(cr, p.title.c_str());
        rgb(cr, 0.9, 0.9, 0.9);
        // Landscape pages put the picture beside the text, portrait ones under it.
        double const textWidth = landscape ? W * 0.48 : W - 28;
        double y = 48;
        for (auto const& text : p.paragraphs) {
            rgb(cr, 0.9, 0.9, 0.9);
            y = paragraph(cr, text, 14, y, textWidth, 11);
        }
        if (p.picture) {
            // Portrait pictures take the height left under the text and end 20 above the page's
            // bottom edge, clear of the page number. Landscape ones have a fixed frame ending 14
            // from the right edge.
            if (landscape)
                p.picture(cr, W * 0.52 + 6, 16, W * 0.48 - 20, H - 32);
            else
                p.picture(cr, 14, y + 4, W - 28, H - y - 24);
        }
        rgb(cr, 0.6, 0.6, 0.6);
        cairo_set_font_size(cr, 8);
        cairo_move_to(cr, W - 40, H - 8);
        cairo_show_text(cr, (std::to_string(i + 1) + " / " + std::to_string(all.size())).c_str());
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so the status is read after it, and before the
    // surface is released.
    cairo_surface_finish(surface);
    bool const ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

// Fontconfig keeps its patterns for the life of the process, which
// LeakSanitizer reports at exit; they are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES_FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path const out = argv[1];
    // Shaped as the guide's place in each panel (below its bar, above its dots).
    bool ok = writeGuide(out / "Vert_QSG.pdf", 320, 412, false);
    // The call stands before the && so that the second guide is attempted even when the first
    // failed.
    ok = writeGuide(out / "Horiz_QSG.pdf", 480, 252, true) && ok;
    if (!ok)
        std::fprintf(stderr, "could not write the guides into %s\n", out.c_str());
    return ok ? 0 : 1;
}
