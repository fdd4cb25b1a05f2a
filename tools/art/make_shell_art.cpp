// Draws the pictures of the application shell and its stand-in screens: the
// two splashes, the turntable's platters, strobe rings, arm, cue marks and
// pin, the artwork masks and the top bar with its buttons. All at scale 2.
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

bool draw(std::string const& folder, std::string const& name, int wPoints, int hPoints,
          std::function<void(cairo_t*)> const& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, wPoints * 2, hPoints * 2);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 2, 2);
    paint(cr);
    cairo_destroy(cr);
    std::string file = folder + "/" + name + "@2x.png";
    bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "make_shell_art: cannot write %s\n", file.c_str());
    return ok;
}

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
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y);
    cairo_set_source_rgb(cr, grey, grey, grey * 0.85);
    cairo_show_text(cr, s);
}

// A turntable seen from above, centred in a square of side 199.
void platter(cairo_t* cr, bool digital) {
    double c = 99.5;
    disc(cr, c, c, 99, 0.17, 0.17, 0.19);
    disc(cr, c, c, 94, 0.08, 0.08, 0.09);
    if (digital) {
        disc(cr, c, c, 88, 0.22, 0.23, 0.26);
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6;
            disc(cr, c + 60 * std::cos(a), c + 60 * std::sin(a), 7, 0.05, 0.05, 0.06);
        }
        // Clear where the progress ring and the position marker show through.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_arc(cr, c, c, 91.5, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, c, c, 80.5, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_arc(cr, c, c, 31.5, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        return;
    }
    cairo_set_line_width(cr, 0.6);
    for (double r = 36; r < 92; r += 2.2) {
        cairo_arc(cr, c, c, r, 0, 2 * kPi);
        double g = 0.12 + 0.05 * std::sin(r * 0.7);
        cairo_set_source_rgb(cr, g, g, g + 0.01);
        cairo_stroke(cr);
    }
    // A sheen that does not turn, so the eye reads the label and dots as turning.
    cairo_pattern_t* p = cairo_pattern_create_linear(c - 90, c - 90, c + 90, c + 90);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.09);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_arc(cr, c, c, 92, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    disc(cr, c, c, 33, 0.55, 0.12, 0.10);
}

void bullets(cairo_t* cr, int count, double radius, double size, double r, double g, double b) {
    double c = 99.5;
    for (int i = 0; i < count; ++i) {
        double a = i * 2 * kPi / count;
        disc(cr, c + radius * std::sin(a), c - radius * std::cos(a), size, r, g, b);
    }
}

void arm(cairo_t* cr) {
    // The pivot at the top right of a 99 x 156 picture, the head at the bottom left.
    disc(cr, 86, 13, 12, 0.55, 0.56, 0.60);
    disc(cr, 86, 13, 5, 0.25, 0.25, 0.28);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, 86, 13);
    cairo_line_to(cr, 70, 120);
    cairo_line_to(cr, 50, 138);
    cairo_set_source_rgb(cr, 0.80, 0.81, 0.84);
    cairo_stroke(cr);
    cairo_rectangle(cr, 38, 130, 20, 22);
    cairo_set_source_rgb(cr, 0.30, 0.30, 0.33);
    cairo_fill(cr);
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
        ok &= draw(out, name, w, h, [w, h](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.06, 0.06, 0.07);
            cairo_paint(cr);
            double r = std::min(w, h) * 0.28;
            disc(cr, w / 2.0, h / 2.0 - 20, r, 0.17, 0.17, 0.19);
            disc(cr, w / 2.0, h / 2.0 - 20, r * 0.35, 1.0, 0.60, 0.12);
            disc(cr, w / 2.0, h / 2.0 - 20, 4, 0.9, 0.9, 0.9);
            text(cr, w / 2.0, h / 2.0 + r + 20, 30, "OrbelDJ");
        });
    };
    splash("Splash_Portrait", 320, 480);
    splash("Splash_Landscape", 480, 320);
    ok &= draw(out, "Com_DeckVinyl", 199, 199, [](cairo_t* cr) { platter(cr, false); });
    ok &= draw(out, "Com_DeckDigital_Holes", 199, 199, [](cairo_t* cr) { platter(cr, true); });
    ok &= draw(out, "Com_VinylDeckBullets", 199, 199, [](cairo_t* cr) { bullets(cr, 30, 96.5, 1.3, 0.85, 0.85, 0.80); });
    ok &= draw(out, "Com_DigitalDeckBullets", 199, 199, [](cairo_t* cr) { bullets(cr, 36, 96.5, 1.5, 1.0, 0.25, 0.2); });
    ok &= draw(out, "Com_DeckArmRight", 99, 156, arm);
    struct Dot {
        char const* name;
        double r, g, b;
    };
    for (auto d : {Dot{"Com_RedDot", 1, 0.15, 0.1}, {"Com_BlueDot", 0.2, 0.45, 1}, {"Com_GreenDot", 0.2, 0.9, 0.3},
                   {"Com_YellowDot", 1, 0.9, 0.1}})
        ok &= draw(out, d.name, 7, 7, [d](cairo_t* cr) { disc(cr, 3.5, 3.5, 3.3, d.r, d.g, d.b); });
    ok &= draw(out, "Com_VinylPin", 14, 14, [](cairo_t* cr) {
        disc(cr, 7, 7, 6.8, 0.75, 0.76, 0.80);
        disc(cr, 7, 7, 3, 0.95, 0.95, 0.97);
    });
    // Masks: black where the artwork shows, round as the label, white around.
    auto mask = [](double side) {
        return [side](cairo_t* cr) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            disc(cr, side / 2, side / 2, side / 2, 0, 0, 0);
        };
    };
    ok &= draw(out, "Horiz_ArtworkMask", 63, 63, mask(63));
    ok &= draw(out, "Horiz_ArtworkFullMask", 176, 176, mask(176));
    auto bar = [&](char const* name, int w) {
        ok &= draw(out, name, w, 26, [w](cairo_t* cr) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 26);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.22, 0.22, 0.25);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.10, 0.10, 0.12);
            cairo_rectangle(cr, 0, 0, w, 26);
            cairo_set_source(cr, p);
            cairo_fill(cr);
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
                cairo_rectangle(cr, 1, 1, 58, 20);
                if (lit) cairo_set_source_rgb(cr, 1.0, 0.60, 0.12);
                else cairo_set_source_rgb(cr, 0.28, 0.28, 0.31);
                cairo_fill(cr);
                text(cr, 30, 15, 11, label, lit ? 0.1 : 0.85);
            });
        }
    return ok ? 0 : 1;
}
