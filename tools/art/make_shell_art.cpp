// Draws the pictures of the application shell and its stand-in screens: the
// two splashes and the top bar with its buttons.
//
//   make_shell_art <output folder>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// Each picture at 1x and at 2x ("@2x"), as every layout's image must be.
bool draw(std::string const& folder, std::string const& name, int wPoints, int hPoints,
          std::function<void(cairo_t*)> const& paint) {
    // A failed write clears this flag but doesn't end the loop, so the other scale is still
    // attempted.
    bool ok = true;
    for (int scale : {1, 2}) {
        // The surface is sized in pixels while paint works in points; the scale below bridges the
        // two. A 320 by 480 splash gets 640 by 960 pixels at 2x from the same drawing calls.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, wPoints * scale, hPoints * scale);
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, scale, scale);
        paint(cr);
        cairo_destroy(cr);
        std::string file = folder + "/" + name + (scale == 2 ? "@2x.png" : ".png");
        // A surface that could not be created also ends up here, because cairo hands back an error
        // surface whose status the write returns.
        if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "make_shell_art: cannot write %s\n", file.c_str());
            ok = false;
        }
        cairo_surface_destroy(s);
    }
    return ok;
}

// Call it with no current point: cairo_arc would join an existing one to the circle with a line.
// Text leaves such a point behind, so discs go before text.
void disc(cairo_t* cr, double cx, double cy, double r, double red, double g, double b, double a = 1) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_source_rgba(cr, red, g, b, a);
    cairo_fill(cr);
}

void text(cairo_t* cr, double x, double y, double size, char const* s, double grey = 0.9) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    // Centres the inked part on x, while y is the baseline. With x 160, width 40 and bearing 2 the
    // pen starts at 138 and the ink spans 140 to 180.
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y);
    cairo_set_source_rgb(cr, grey, grey, grey * 0.85);
    cairo_show_text(cr, s);
}

}  // namespace

// Fontconfig keeps its patterns for the life of the process, which
// LeakSanitizer reports at exit; they are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_shell_art <output folder>\n");
        return 2;
    }
    std::string out = argv[1];
    bool ok = true;
    auto splash = [&](char const* name, int w, int h) {
        // With &= draw runs even after an earlier failure; && would skip it.
        ok &= draw(out, name, w, h, [w, h](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.06, 0.06, 0.07);
            cairo_paint(cr);
            // The shorter side sets the radius, so both orientations get 320 * 0.28 = 89.6 points.
            double r = std::min(w, h) * 0.28;
            disc(cr, w / 2.0, h / 2.0 - 20, r, 0.17, 0.17, 0.19);
            disc(cr, w / 2.0, h / 2.0 - 20, r * 0.35, 1.0, 0.60, 0.12);
            disc(cr, w / 2.0, h / 2.0 - 20, 4, 0.9, 0.9, 0.9);
            text(cr, w / 2.0, h / 2.0 + r + 20, 30, "OrbelDJ");
        });
    };
    splash("Splash_Portrait", 320, 480);
    splash("Splash_Landscape", 480, 320);
    auto bar = [&](char const* name, int w) {
        ok &= draw(out, name, w, 26, [w](cairo_t* cr) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 26);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.22, 0.22, 0.25);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.10, 0.10, 0.12);
            cairo_rectangle(cr, 0, 0, w, 26);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            // The context holds its own reference to the pattern, so this only drops ours.
            cairo_pattern_destroy(p);
            text(cr, w / 2.0, 18, 13, "OrbelDJ", 0.7);
        });
    };
    bar("TopBar_Portrait", 320);
    bar("TopBar_Landscape", 480);
    for (char const* label : {"Settings", "Help", "Info"})
        for (int lit = 0; lit < 2; ++lit) {
            std::string name = std::string("TopBar_") + label + (lit ? "_On" : "_Off");
            ok &= draw(out, name, 60, 22, [label, lit](cairo_t* cr) {
                // The one-point margin stays transparent, as a new ARGB32 surface starts out
                // clear.
                cairo_rectangle(cr, 1, 1, 58, 20);
                if (lit)
                    cairo_set_source_rgb(cr, 1.0, 0.60, 0.12);
                else
                    cairo_set_source_rgb(cr, 0.28, 0.28, 0.31);
                cairo_fill(cr);
                text(cr, 30, 15, 11, label, lit ? 0.1 : 0.85);
            });
        }
    // One failed file is enough for exit code 1, though the remaining pictures have been tried.
    return ok ? 0 : 1;
}
