/*
 * Turns a text manifest into PNG pictures drawn with cairo. Parsing yields one entry for each line
 * that has a name, and drawAll paints the entries in order into a folder and returns the names of
 * the files written. drawEntry picks a painter by the entry's kind and runs it twice, for a plain
 * and an "@2x" file; the painters work in points on a context that is already scaled. They leave
 * colour, line width and path behaviour as they last set them, which is harmless because each file
 * gets a new canvas. Bad entries throw a ManifestError with their line number where it is known,
 * and files written before that stay in the folder.
 */
#include "Art.h"

#include "widgets/styled/DJStyleTables.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <sstream>

namespace orbel::art {

namespace {

constexpr double kPi = std::numbers::pi;
double rad(double degrees) { return degrees * kPi / 180; }

// Channels run from 0 to 1, as cairo takes them. Opacity is passed separately.
struct Rgb {
    double r, g, b;
};

// One palette for the whole deck.
constexpr Rgb kFaceTop{0.20, 0.21, 0.24}, kFaceBottom{0.11, 0.115, 0.13}, kEdge{0.04, 0.04, 0.05};
constexpr Rgb kBevel{0.36, 0.37, 0.41}, kRed{1.0, 0.16, 0.12}, kRedDim{0.42, 0.05, 0.05};
constexpr Rgb kVinyl{0.055, 0.058, 0.065}, kGroove{0.10, 0.104, 0.115}, kMetalLight{0.62, 0.64, 0.68};
constexpr Rgb kMetalDark{0.22, 0.23, 0.26}, kDot{0.80, 0.82, 0.86};

// Sets the colour for the fills and strokes that follow, until another source replaces it. Some
// painters rely on this and set it once for several shapes.
void source(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Adds the outline to the current path and leaves filling or stroking to the caller. The radius is
// held to half the shorter side, since larger corner arcs would overlap: 10 asked for on a height
// of 12 becomes 6.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path cairo would draw a line from the last point to the first arc. It also
    // lets several shapes share one path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Only adds to the path, so many discs can be collected and filled in one go, or act as holes
// under the even-odd rule.
void disc(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Makes the gradient the current source, from y0 down to y1; outside that range the end colours
// continue. The context keeps its own reference to the pattern, so the local one can be dropped at
// once.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double a = 1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// A missing key gives the fallback, but a value that is present has to be a number from end to
// end. "12px" is refused because only 2 of its 4 characters are used.
double number(Entry const& e, std::string const& key, double fallback) {
    auto it = e.params.find(key);
    if (it == e.params.end())
        return fallback;
    // The exceptions of stod for text without a number or out of range are swallowed here, so that
    // they end in the same error with the manifest's line.
    try {
        std::size_t used = 0;
        double v = std::stod(it->second, &used);
        if (used == it->second.size())
            return v;
    } catch (std::exception const&) {
    }
    throw ManifestError("line " + std::to_string(e.line) + ": " + key + " is not a number");
}

// The fallback is for a missing key only: "glyph=" is present and gives an empty text.
std::string text(Entry const& e, std::string const& key, std::string fallback = {}) {
    auto it = e.params.find(key);
    return it == e.params.end() ? fallback : it->second;
}

// Whole numbers from 1 to 4096, so callers may divide by the result. "8.0" passes as 8 and "2.5"
// does not. A NaN is refused too, because it never equals its own floor.
int count(Entry const& e, std::string const& key, int fallback) {
    double v = number(e, key, fallback);
    if (v < 1 || v != std::floor(v) || v > 4096)
        throw ManifestError("line " + std::to_string(e.line) + ": " + key + " must be a whole count");
    return int(v);
}

// ---- the styled backgrounds, drawn in pixels around the table's inner rectangle

void styledBackground(cairo_t* cr, DJStyleTables::Background const& b, bool on) {
    // Sizes here are pixels taken from the style table, not points. L, T, R and B are the margins
    // around the inner rectangle: a width of 30 with the inner part at 9 and 12 wide leaves R = 30
    // - 21 = 9.
    double const W = b.width, H = b.height;
    double const L = b.inner.x, T = b.inner.y;
    double const R = W - (L + b.inner.width), B = H - (T + b.inner.height);
    // The rounded corners and the bevel lie in the margins; the middle is
    // uniform across and keeps one vertical gradient, so it stretches cleanly.
    double const m = std::min({L, T, R, B});
    // Measured by the narrowest margin, the corner ends at 0.25 + 0.6 = 0.85 of it and so stays
    // outside the stretched middle. A margin of 9 gives an inset of 2.25, a radius of 5.4 and a
    // line of 1.
    double const inset = m * 0.25, radius = m * 0.6, line = std::max(1.0, m / 9);
    roundedRect(cr, inset, inset, W - 2 * inset, H - 2 * inset, radius);
    source(cr, kEdge);
    // The path is kept because the same outline becomes the clip, which holds the face and its
    // lines inside the dark edge. The restore at the end lifts the clip.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    roundedRect(cr, inset + line, inset + line, W - 2 * (inset + line), H - 2 * (inset + line), radius - line);
    if (on)
        verticalGradient(cr, inset, H - inset, {0.22, 0.05, 0.05}, {0.10, 0.02, 0.025});
    else
        verticalGradient(cr, inset, H - inset, kFaceTop, kFaceBottom);
    cairo_fill(cr);
    // A light top edge; the lit face has a red rim around its middle.
    cairo_move_to(cr, inset + radius, inset + line * 1.5);
    cairo_line_to(cr, W - inset - radius, inset + line * 1.5);
    source(cr, on ? Rgb{0.9, 0.35, 0.3} : kBevel, on ? 0.55 : 0.8);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    if (on) {
        // The rim follows the face's shape two lines further in, and its radius shrinks by as
        // much, so the corners stay concentric.
        roundedRect(cr, inset + 2 * line, inset + 2 * line, W - 2 * (inset + 2 * line), H - 2 * (inset + 2 * line),
                    radius - 2 * line);
        source(cr, kRed, 0.85);
        cairo_set_line_width(cr, line * 1.5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// ---- turntable pieces, in points around the centre of their square

void platter(cairo_t* cr, double s) {
    // Half a point is left free all round, which keeps the smoothed edge of the disc inside the
    // picture.
    double const c = s / 2, R = s / 2 - 0.5;
    disc(cr, c, c, R);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, s, s);
    cairo_pattern_add_color_stop_rgb(rim, 0, kMetalLight.r, kMetalLight.g, kMetalLight.b);
    cairo_pattern_add_color_stop_rgb(rim, 0.5, kMetalDark.r, kMetalDark.g, kMetalDark.b);
    cairo_pattern_add_color_stop_rgb(rim, 1, 0.45, 0.46, 0.5);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    // 3.5 points smaller than the metal disc, which leaves a ring of metal showing as the rim.
    disc(cr, c, c, R - 3.5);
    source(cr, kVinyl);
    cairo_fill(cr);
    // Grooves, with two quiet gaps between tracks; the label covers the middle.
    cairo_set_line_width(cr, 0.5);
    // Radii are fixed in points and do not grow with s; a larger platter gets more grooves.
    for (double r = 34; r < R - 5; r += 1.25) {
        // Around 58 the radii 57.75 and 59 are left out, while 56.5 is exactly 1.5 away and still
        // drawn. Around 77 it is 76.5 and 77.75.
        if (std::fabs(r - 58) < 1.5 || std::fabs(r - 77) < 1.5)
            continue;
        disc(cr, c, c, r);
        source(cr, kGroove);
        cairo_stroke(cr);
    }
    // Light falling across the record: it stays put while the record turns.
    disc(cr, c, c, R - 3.5);
    // A clip can only be narrowed, so the state is saved first and restored after the paint.
    // Otherwise the shapes below would be cut off by it as well.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(c - R, c - R, c + R, c + R);
    // Position along the diagonal and opacity of white. The light is two soft bands, a stronger
    // one peaking at 0.38 and a weaker one at 0.64, with nothing between them.
    for (auto [at, a] : {std::pair{0.0, 0.0},
                         {0.30, 0.0},
                         {0.38, 0.10},
                         {0.46, 0.0},
                         {0.56, 0.0},
                         {0.64, 0.07},
                         {0.72, 0.0},
                         {1.0, 0.0}})
        cairo_pattern_add_color_stop_rgba(sheen, at, 1, 1, 1, a);
    cairo_set_source(cr, sheen);
    cairo_paint(cr);
    cairo_pattern_destroy(sheen);
    cairo_restore(cr);
    // Covers the centre up to 32, just inside the first groove at 34.
    disc(cr, c, c, 32);
    source(cr, {0.16, 0.16, 0.18});
    cairo_fill(cr);
}

void digitalPlatter(cairo_t* cr, double s) {
    double const c = s / 2, R = s / 2 - 0.5;
    // The progress ring and the position disc are drawn beneath: the holes
    // and the middle window let them through.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    disc(cr, c, c, R);
    disc(cr, c, c, 26);
    // A hole at each 5 degrees, starting at the top and going clockwise, since y grows downwards.
    // Neighbours are about 7.5 apart and 4.8 wide, so they do not overlap; an overlap would be
    // filled again under the even-odd rule.
    for (int k = 0; k < 72; ++k)
        disc(cr, c + 86 * std::sin(rad(k * 5)), c - 86 * std::cos(rad(k * 5)), 2.4);
    verticalGradient(cr, 0, s, {0.19, 0.2, 0.23}, {0.09, 0.095, 0.11});
    cairo_fill(cr);
    // Back to cairo's default rule, so that later fills in this context are not hollowed out.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, 1);
    // The outer edge, two rings on either side of the holes, which reach from 83.6 to 88.4, and
    // one around the window. Rings beyond 90 are light and the inner ones dark.
    for (double r : {R - 0.5, 91.5, 80.5, 28.0}) {
        disc(cr, c, c, r);
        source(cr, r > 90 ? kBevel : kEdge, 0.9);
        cairo_stroke(cr);
    }
    disc(cr, c, c, 26.5);
    source(cr, kMetalDark);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Places n dots evenly on a circle, the first at the top: 30 dots are 12 degrees apart. They form
// one path, filled once. n has to be at least 1, which count() sees to.
void bullets(cairo_t* cr, double s, int n, double radius) {
    double const c = s / 2;
    for (int k = 0; k < n; ++k) {
        double const a = rad(360.0 * k / n);
        disc(cr, c + radius * std::sin(a), c - radius * std::cos(a), 1.15);
    }
    source(cr, kDot);
    cairo_fill(cr);
}

// Pivot at the top-right corner; the stylus near (8, 120), so the needle
// runs from the outer groove to the label as the arm turns by 20 degrees.
void arm(cairo_t* cr, double w) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // One curve is stroked three times, each time narrower: a translucent shadow, the metal tube
    // and a highlight along its middle. The first two strokes keep the path and the last one uses
    // it up. Only the start depends on w; the other points are fixed.
    cairo_move_to(cr, w - 3, 3);
    cairo_curve_to(cr, 70, 40, 40, 60, 17, 108);
    cairo_set_line_width(cr, 6);
    source(cr, {0, 0, 0}, 0.35);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 4);
    source(cr, kMetalLight);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    source(cr, {0.9, 0.91, 0.94});
    cairo_stroke(cr);
    // Headshell and cartridge.
    cairo_save(cr);
    // Moves the origin to the middle of the head and then turns it by 25 degrees clockwise, so the
    // two boxes can be given around their own centre. In the other order the shift itself would be
    // turned.
    cairo_translate(cr, 12, 122);
    cairo_rotate(cr, rad(25));
    roundedRect(cr, -7, -16, 14, 32, 3);
    source(cr, {0.12, 0.12, 0.14});
    cairo_fill_preserve(cr);
    source(cr, kMetalLight);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    roundedRect(cr, -4.5, -4, 9, 14, 1.5);
    source(cr, kRed);
    cairo_fill(cr);
    cairo_restore(cr);
    // Pivot base: a quarter of it shows in the corner.
    disc(cr, w, 0, 15);
    source(cr, kMetalDark);
    cairo_fill(cr);
    disc(cr, w, 0, 8);
    source(cr, kMetalLight);
    cairo_fill(cr);
}

// A round piece with a dark rim, lit from the top left: cue dots and the pin.
void litDisc(cairo_t* cr, double s, double rim, double rimAlpha, double light,
             std::initializer_list<std::pair<double, Rgb>> stops) {
    // The full disc in the edge colour shows as a ring around the smaller disc on top. The width
    // of that ring is about rim.
    double const c = s / 2;
    disc(cr, c, c, s / 2 - 0.3);
    source(cr, kEdge, rimAlpha);
    cairo_fill(cr);
    disc(cr, c, c, s / 2 - rim);
    // The gradient starts at a point shifted up and left by the share light of the size, and ends
    // on the full circle. For s = 20 and light = 0.15 the brightest point is at (7, 7) instead of
    // (10, 10).
    cairo_pattern_t* p = cairo_pattern_create_radial(c - s * light, c - s * light, 0, c, c, s / 2);
    for (auto [at, colour] : stops)
        cairo_pattern_add_color_stop_rgb(p, at, colour.r, colour.g, colour.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Derives highlight and shade from one colour. A channel of 0.2 runs from 0.65 at the light
// through 0.2 to 0.12 at the rim; the highlight is cut at 1, so 0.8 gives 1 and not 1.25.
void dot(cairo_t* cr, double s, Rgb c) {
    Rgb const bright{std::min(1.0, c.r + 0.45), std::min(1.0, c.g + 0.45), std::min(1.0, c.b + 0.45)};
    litDisc(cr, s, 0.9, 0.9, 0.15, {{0, bright}, {0.6, c}, {1, {c.r * 0.6, c.g * 0.6, c.b * 0.6}}});
}

void pin(cairo_t* cr, double s) {
    litDisc(cr, s, 1.2, 0.8, 0.12, {{0, {0.95, 0.96, 0.98}}, {1, {0.38, 0.39, 0.43}}});
    disc(cr, s / 2, s / 2, s * 0.16);
    source(cr, kMetalDark);
    cairo_fill(cr);
}

// Black where the artwork shows, white elsewhere; no alpha.
void mask(cairo_t* cr, double w, double h) {
    // The white paint covers the whole picture first, which an opaque canvas needs because it
    // starts out black. The disc is as wide as the shorter side and centred.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    disc(cr, w / 2, h / 2, std::min(w, h) / 2);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

// ---- the generic controls

void knobFrame(cairo_t* cr, double w, double h, double t) {
    double const c = std::min(w, h) / 2, cx = w / 2, cy = h / 2;
    // t runs from 0 to 1 over a sweep of 270 degrees: 0 points to the lower left, 0.5 gives -90,
    // which is straight up, and 1 ends at 45, the lower right.
    double const a0 = rad(-225), a = rad(-225 + 270 * t);  // cairo angles: 0 to the right, clockwise
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, c * 0.12);
    cairo_arc(cr, cx, cy, c * 0.86, a0, rad(45));
    source(cr, kEdge);
    cairo_stroke(cr);
    // At 0 there is nothing to show, and skipping the stroke also avoids a dot of red from the
    // round line ends.
    if (t > 0) {
        cairo_arc(cr, cx, cy, c * 0.86, a0, a);
        source(cr, kRed);
        cairo_stroke(cr);
    }
    disc(cr, cx, cy, c * 0.68);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - c, 0, cy + c);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.33, 0.34, 0.38);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.1, 0.1, 0.12);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    source(cr, kEdge);
    cairo_set_line_width(cr, std::max(0.5, c * 0.04));
    cairo_stroke(cr);
    // The pointer uses the same angle as the end of the red arc, and from 0.2 to 0.6 of the radius
    // it stays on the cap, which ends at 0.68.
    cairo_move_to(cr, cx + c * 0.2 * std::cos(a), cy + c * 0.2 * std::sin(a));
    cairo_line_to(cr, cx + c * 0.6 * std::cos(a), cy + c * 0.6 * std::sin(a));
    cairo_set_line_width(cr, std::max(1.0, c * 0.1));
    source(cr, {0.95, 0.95, 0.97});
    cairo_stroke(cr);
}

// The limits belong to the upper band: exactly 0.65 is yellow and exactly 0.85 is red.
Rgb meterColour(double t) {
    if (t < 0.65)
        return {0.15, 0.85, 0.3};
    if (t < 0.85)
        return {1.0, 0.8, 0.1};
    return kRed;
}

// Segment k of n along the axis, lit.
void segment(cairo_t* cr, double x, double y, double w, double h, Rgb colour, bool horizontal) {
    // The gap is split between both ends, so two neighbours are a full gap apart. A segment 10
    // long has a gap of 1.8: it starts at 0.9 and is 8.2 long.
    double const gap = horizontal ? std::max(0.5, w * 0.18) : std::max(0.5, h * 0.18);
    if (horizontal)
        roundedRect(cr, x + gap / 2, y + 0.5, w - gap, h - 1, 1);
    else
        roundedRect(cr, x + 0.5, y + gap / 2, w - 1, h - gap, 1);
    source(cr, colour);
    cairo_fill(cr);
}

// A rounded cap lit from above with a dark outline: fader knobs and cursors.
void cap(cairo_t* cr, double w, double h, double roundness, Rgb top, Rgb bottom) {
    // The inset of half a point keeps the outline, one point wide, wholly inside the picture.
    // roundness is a share of the shorter side.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) * roundness);
    verticalGradient(cr, 0, h, top, bottom);
    cairo_fill_preserve(cr);
    source(cr, kEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void fader(cairo_t* cr, double w, double h) {
    cap(cr, w, h, 0.18, {0.42, 0.43, 0.47}, {0.16, 0.165, 0.18});
    bool const across = w >= h;  // a wide cap rides a vertical slot
    // Three grip lines around the centre, the middle one red and stronger. On a cap 20 high they
    // lie at 6.8, 10 and 13.2.
    for (int k = -1; k <= 1; ++k) {
        if (across) {
            double y = h / 2 + k * h * 0.16;
            cairo_move_to(cr, w * 0.15, y), cairo_line_to(cr, w * 0.85, y);
        } else {
            double x = w / 2 + k * w * 0.16;
            cairo_move_to(cr, x, h * 0.15), cairo_line_to(cr, x, h * 0.85);
        }
        source(cr, k == 0 ? kRed : kEdge, k == 0 ? 1 : 0.8);
        cairo_set_line_width(cr, k == 0 ? 1.2 : 0.8);
        cairo_stroke(cr);
    }
}

void cursor(cairo_t* cr, double w, double h) {
    cap(cr, w, h, 0.3, {0.85, 0.86, 0.9}, {0.45, 0.46, 0.5});
    // The mark crosses the cap along its shorter side, through the middle of the longer one.
    if (w >= h)
        cairo_move_to(cr, w / 2, h * 0.2), cairo_line_to(cr, w / 2, h * 0.8);
    else
        cairo_move_to(cr, w * 0.2, h / 2), cairo_line_to(cr, w * 0.8, h / 2);
    source(cr, kRed);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Draws a dark base, the face on top and, when lit, a red rim, and then the glyph. Each layer is a
// point further in with a radius smaller by one, so the corners run parallel.
void button(cairo_t* cr, double w, double h, bool on, std::string const& glyph) {
    double const r = std::min(w, h) * 0.2;
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, r);
    source(cr, kEdge);
    cairo_fill(cr);
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, r - 1);
    if (on)
        verticalGradient(cr, 0, h, {0.32, 0.08, 0.08}, {0.15, 0.03, 0.04});
    else
        verticalGradient(cr, 0, h, kFaceTop, kFaceBottom);
    cairo_fill(cr);
    if (on) {
        roundedRect(cr, 2.5, 2.5, w - 5, h - 5, r - 2);
        source(cr, kRed, 0.85);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // g is the scale for all glyphs: they stay near the centre at about a quarter of the shorter
    // side in each direction.
    double const g = std::min(w, h) * 0.28, cx = w / 2, cy = h / 2;
    Rgb const ink = on ? kRed : Rgb{0.7, 0.7, 0.7};
    if (glyph == "play") {
        cairo_move_to(cr, cx - g * 0.7, cy - g), cairo_line_to(cr, cx + g, cy), cairo_line_to(cr, cx - g * 0.7, cy + g);
        cairo_close_path(cr);
        source(cr, ink);
        cairo_fill(cr);
    } else if (glyph == "stop") {
        cairo_rectangle(cr, cx - g * 0.75, cy - g * 0.75, g * 1.5, g * 1.5);
        source(cr, ink);
        cairo_fill(cr);
    } else if (glyph == "record") {
        disc(cr, cx, cy, g * 0.8);
        source(cr, on ? kRed : kRedDim);
        cairo_fill(cr);
    } else if (glyph == "headphones") {
        cairo_set_line_width(cr, std::max(1.0, g * 0.22));
        // From pi to 2 pi cairo passes over the top, which gives the headband. The two ear pieces
        // below are filled with the ink set for this stroke.
        cairo_arc(cr, cx, cy + g * 0.2, g * 0.9, kPi, 2 * kPi);
        source(cr, ink);
        cairo_stroke(cr);
        roundedRect(cr, cx - g * 1.1, cy + g * 0.1, g * 0.45, g * 0.8, g * 0.15);
        roundedRect(cr, cx + g * 0.65, cy + g * 0.1, g * 0.45, g * 0.8, g * 0.15);
        cairo_fill(cr);
    } else if (glyph != "none" && !glyph.empty()) {
        // Thrown while the picture is being painted, so before its file is written. "none" and an
        // empty glyph are allowed and leave the face bare.
        throw ManifestError("unknown glyph \"" + glyph + "\"");
    }
}

// Text centred in w x h, in the deck's sans face; "_" in the manifest is a blank.
void centredText(cairo_t* cr, double w, double h, std::string text, double size, Rgb ink, double dx = 0) {
    // Manifest words are split at blanks, so a value cannot contain one.
    std::replace(text.begin(), text.end(), '_', ' ');
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the visible ink and not the pen's start. With w = 60, a width of 20 and a bearing of
    // 1 the pen starts at 19 and the ink at 20. The vertical bearing is negative above the
    // baseline: h = 20 and a height of 8 with a bearing of -8 put the baseline at 14.
    cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing + dx, (h - ext.height) / 2 - ext.y_bearing);
    source(cr, ink);
    cairo_show_text(cr, text.c_str());
}

// The plate under a deck's controls: brushed grey for the vinyl look, a
// darker one with a cyan rim for the digital look.
void plate(cairo_t* cr, double w, double h, bool digital) {
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 10);
    if (digital)
        verticalGradient(cr, 0, h, {0.09, 0.10, 0.12}, {0.04, 0.045, 0.055});
    else
        verticalGradient(cr, 0, h, {0.30, 0.31, 0.34}, {0.16, 0.165, 0.18});
    cairo_fill_preserve(cr);
    source(cr, digital ? Rgb{0.1, 0.65, 0.8} : kBevel, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The brushed look is a faint white line at each third point, kept 6 points from the sides so
    // that it does not run over the rounded corners or the rim.
    if (!digital)
        for (double y = 4; y < h - 4; y += 3) {
            cairo_move_to(cr, 6, y), cairo_line_to(cr, w - 6, y);
            source(cr, {1, 1, 1}, 0.025);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
}

// Frame t (0..1) of a position film: a red mark riding a dark slot.
void markerFrame(cairo_t* cr, double w, double h, double t) {
    roundedRect(cr, 0.5, h * 0.3, w - 1, h * 0.4, h * 0.2);
    source(cr, kEdge);
    cairo_fill(cr);
    // The mark's own width is taken off the travel, so it is never cut at the ends: w = 100 gives
    // a mark of 4 that starts at 96 for t = 1.
    double const mw = std::max(2.0, w * 0.04), x = t * (w - mw);
    roundedRect(cr, x, 0.5, mw, h - 1, 1);
    source(cr, kRed);
    cairo_fill(cr);
}

// The groove a fader's knob rides, with a tick at each eighth and a longer
// one at the centre.
void slot(cairo_t* cr, double w, double h) {
    bool const vertical = h >= w;
    double const len = vertical ? h : w, across = vertical ? w : h;
    for (int i = 0; i <= 8; ++i) {
        // The ticks keep 4 points from both ends. A slot 88 long has them at 4, 14 and so on to
        // 84, with the longer one at 44.
        double const at = 4 + (len - 8) * i / 8, tick = i == 4 ? across * 0.45 : across * 0.25;
        if (vertical)
            cairo_move_to(cr, w / 2 - tick, at), cairo_line_to(cr, w / 2 + tick, at);
        else
            cairo_move_to(cr, at, h / 2 - tick), cairo_line_to(cr, at, h / 2 + tick);
        source(cr, {0.5, 0.51, 0.55}, i == 4 ? 0.9 : 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // Drawn after the ticks, so the dark groove covers their middle and leaves the two outer parts
    // visible.
    double const g = std::max(3.0, across * 0.16);
    if (vertical)
        roundedRect(cr, (w - g) / 2, 2, g, h - 4, g / 2);
    else
        roundedRect(cr, 2, (h - g) / 2, w - 4, g, g / 2);
    source(cr, {0.01, 0.01, 0.012});
    cairo_fill_preserve(cr);
    source(cr, kBevel, 0.6);
    cairo_stroke(cr);
}

// A ring with one bright arc, so that its turning shows.
void glow(cairo_t* cr, double w, double h) {
    double const c = std::min(w, h) / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, c * 0.14);
    cairo_arc(cr, w / 2, h / 2, c * 0.85, 0, 2 * kPi);
    source(cr, {0.2, 0.8, 1.0}, 0.25);
    cairo_stroke(cr);
    // Covers 100 degrees, from the top clockwise to a little past the right. The ring beneath it
    // is faint, as a full even ring would look the same at each angle.
    cairo_arc(cr, w / 2, h / 2, c * 0.85, rad(-90), rad(10));
    source(cr, {0.4, 0.9, 1.0}, 0.95);
    cairo_stroke(cr);
}

// ---- effect pad and sampler pads

// The effect pad's puck: a red lit ring with a bright centre, or a grey one.
void puck(cairo_t* cr, double s, bool on) {
    double const c = s / 2;
    // The halo fades to nothing at the edge of the square, so no hard border shows where the
    // picture ends.
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, c);
        cairo_pattern_add_color_stop_rgba(glow, 0, kRed.r, kRed.g, kRed.b, 0.9);
        cairo_pattern_add_color_stop_rgba(glow, 1, kRed.r, kRed.g, kRed.b, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
    }
    disc(cr, c, c, s * 0.3);
    source(cr, on ? kRed : Rgb{0.55, 0.56, 0.6});
    cairo_set_line_width(cr, s * 0.08);
    cairo_stroke(cr);
    disc(cr, c, c, s * 0.1);
    source(cr, on ? Rgb{1, 0.85, 0.8} : Rgb{0.4, 0.41, 0.45});
    cairo_fill(cr);
}

// A grid mask: dark where the grid shows (lines and frame), white elsewhere.
void gridMask(cairo_t* cr, double w, double h, int cells) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    // One line more than there are cells, so both outer edges are drawn. The half point puts a
    // line of width 1 on whole pixels: for w = 101 and 4 cells, x is 0.5, 25.5, 50.5, 75.5 and
    // 100.5. The minimum guards the last one against rounding.
    for (int k = 0; k <= cells; ++k) {
        double const x = std::min(w - 0.5, 0.5 + k * (w - 1) / cells), y = std::min(h - 0.5, 0.5 + k * (h - 1) / cells);
        cairo_move_to(cr, x, 0), cairo_line_to(cr, x, h);
        cairo_move_to(cr, 0, y), cairo_line_to(cr, w, y);
    }
    cairo_stroke(cr);
}

// A sampler pad: a dark rubber square, lit red when on.
void pad(cairo_t* cr, double w, double h, bool on) {
    double const r = 6;
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, r);
    source(cr, kEdge);
    cairo_fill(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, r - 1);
    if (on)
        verticalGradient(cr, 0, h, {0.85, 0.16, 0.1}, {0.45, 0.05, 0.04});
    else
        verticalGradient(cr, 0, h, kFaceTop, kFaceBottom);
    cairo_fill(cr);
    roundedRect(cr, 3.5, 3.5, w - 7, h - 7, r - 1);
    source(cr, on ? Rgb{1, 0.45, 0.35} : kBevel, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A wave shape as a light stroke on transparency: the stutter's gate shapes.
void waveShape(cairo_t* cr, double w, double h, std::string const& shape) {
    double const top = h * 0.2, bottom = h * 0.8, mid = h / 2;
    int const n = 64;
    auto y = [&](double t) {  // t in 0..2 periods
        // Only the fraction within the period counts, so both periods look alike. y grows
        // downwards: a rising saw goes from bottom to the smaller top.
        double const f = t - std::floor(t);
        if (shape == "sine")
            return mid - std::sin(t * 2 * kPi) * (bottom - mid);
        if (shape == "triangle")
            return f < 0.5 ? bottom - f * 2 * (bottom - top) : top + (f - 0.5) * 2 * (bottom - top);
        if (shape == "saw")
            return bottom - f * (bottom - top);
        if (shape == "rectangle")
            return f < 0.5 ? top : bottom;
        // The name is looked up for each point, so an unknown shape already fails at the first
        // one.
        throw ManifestError("unknown shape \"" + shape + "\"");
    };
    if (shape == "random") {
        // Fixed heights instead of random numbers, so the same manifest gives the same picture on
        // each run. The eight steps fill the whole width and do not repeat.
        static constexpr double kSteps[] = {0.3, 0.9, 0.1, 0.6, 0.8, 0.2, 0.7, 0.4};
        for (int k = 0; k < 8; ++k) {
            double const x0 = w * 0.05 + k * w * 0.9 / 8, x1 = x0 + w * 0.9 / 8;
            double const v = top + kSteps[k] * (bottom - top);
            // A line to the old x at the new height draws the upright between two steps; the first
            // step has nothing to join on to.
            k == 0 ? cairo_move_to(cr, x0, v) : cairo_line_to(cr, x0, v);
            cairo_line_to(cr, x1, v);
        }
    } else {
        for (int i = 0; i <= n; ++i) {
            // 64 pieces cover the two periods, 32 each. The last point is held just below 2, since
            // at 2 the fraction falls back to 0 and the saw would end with a drop to the bottom.
            double const x = w * 0.05 + i * w * 0.9 / n, v = y(2.0 * i / n - (i == n ? 1e-9 : 0));
            i == 0 ? cairo_move_to(cr, x, v) : cairo_line_to(cr, x, v);
        }
    }
    cairo_set_source_rgb(cr, 0.85, 0.86, 0.9);
    cairo_set_line_width(cr, std::max(1.0, h * 0.1));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// ---- music picker

// A tab's picture: a light glyph on clear, drawn in a square of side s.
void pickerTab(cairo_t* cr, double s, std::string const& glyph) {
    // Colour and line width are set once for all glyphs. Positions are shares of s, so a glyph
    // keeps its proportions at each size.
    source(cr, {0.85, 0.87, 0.9});
    cairo_set_line_width(cr, s * 0.08);
    double const c = s / 2;
    if (glyph == "playlist") {
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(cr, s * 0.15, s * (0.22 + 0.22 * i), s * 0.12, s * 0.1);
            cairo_rectangle(cr, s * 0.35, s * (0.22 + 0.22 * i), s * 0.5, s * 0.1);
        }
        cairo_fill(cr);
    } else if (glyph == "songs") {
        disc(cr, s * 0.32, s * 0.74, s * 0.14);
        disc(cr, s * 0.72, s * 0.64, s * 0.14);
        cairo_fill(cr);
        cairo_rectangle(cr, s * 0.4, s * 0.16, s * 0.07, s * 0.6);
        cairo_rectangle(cr, s * 0.8, s * 0.08, s * 0.07, s * 0.58);
        cairo_fill(cr);
        // The slanted beam that joins the tops of the two stems.
        cairo_move_to(cr, s * 0.4, s * 0.16), cairo_line_to(cr, s * 0.87, s * 0.08);
        cairo_line_to(cr, s * 0.87, s * 0.2), cairo_line_to(cr, s * 0.4, s * 0.28);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (glyph == "artist") {
        disc(cr, c, s * 0.32, s * 0.18);
        cairo_fill(cr);
        // The upper half of a disc makes the shoulders: filling closes the open arc with a
        // straight line.
        cairo_arc(cr, c, s * 0.95, s * 0.38, kPi, 2 * kPi);
        cairo_fill(cr);
    } else if (glyph == "albums") {
        roundedRect(cr, s * 0.12, s * 0.12, s * 0.76, s * 0.76, s * 0.06);
        cairo_stroke(cr);
        disc(cr, c, c, s * 0.22);
        cairo_fill(cr);
    } else if (glyph == "genres") {
        for (int i = 0; i < 4; ++i) {
            // The remainder gives 0, 3, 2, 1 for the four bars, so their heights are 0.3, 0.75,
            // 0.6 and 0.45 of s. All stand on the line at 0.88.
            double const h = s * (0.3 + 0.15 * ((i * 7) % 4));
            cairo_rectangle(cr, s * (0.12 + 0.2 * i), s * 0.88 - h, s * 0.14, h);
        }
        cairo_fill(cr);
    } else {
        throw ManifestError("unknown glyph \"" + glyph + "\"");
    }
}

// The album picture for songs without one: a record on a dark sleeve.
void defaultAlbum(cairo_t* cr, double w, double h) {
    verticalGradient(cr, 0, h, {0.32, 0.34, 0.38}, {0.16, 0.17, 0.2});
    cairo_paint(cr);
    double const r = std::min(w, h) * 0.4;
    disc(cr, w / 2, h / 2, r);
    source(cr, kVinyl);
    cairo_fill(cr);
    disc(cr, w / 2, h / 2, r * 0.35);
    source(cr, {0.75, 0.2, 0.18});
    cairo_fill(cr);
    disc(cr, w / 2, h / 2, r * 0.06);
    source(cr, kDot);
    cairo_fill(cr);
}

// ---- writing

// A drawing surface freed however the drawing ends (a bad parameter throws).
class Canvas {
public:
    // The opaque form has no alpha channel and starts out black; the other one starts out fully
    // transparent.
    Canvas(int w, int h, bool opaque)
        : surface(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h)),
          cr(cairo_create(surface)) {}
    // After write() the context is already gone, and only the surface is left to free.
    ~Canvas() {
        if (cr != nullptr)
            cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // A copy would free the same surface and context a second time.
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // Written whole: to a temporary file beside it, then renamed.
    void write(std::filesystem::path const& file) {
        // Ends the drawing before the pixels are read. The canvas has no context afterwards, so
        // all painting has to come before this call.
        cairo_destroy(cr);
        cr = nullptr;
        cairo_surface_flush(surface);
        auto temporary = file;
        temporary += ".tmp";
        // A failure here leaves a finished picture of that name, if there is one, as it was. The
        // rename then replaces it in one step.
        if (cairo_surface_write_to_png(surface, temporary.c_str()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot write " + temporary.string());
        std::filesystem::rename(temporary, file);
    }

    // Has to stay declared before the context: members are initialised in this order, and the
    // context is made from the surface.
    cairo_surface_t* surface;
    cairo_t* cr;
};

// One picture at both scales, drawn in points.
void drawBoth(Entry const& e, std::string const& name, double w, double h, std::filesystem::path const& folder,
              std::vector<std::string>& written, auto&& paint, bool opaque = false) {
    for (int scale : {1, 2}) {
        // Each scale is rounded by itself: 10.25 points become 10 pixels and, at twice the scale,
        // 21. The limit of 8192 applies to pixels, so a side can have about 4096 points at most.
        int const pw = int(std::lround(w * scale)), ph = int(std::lround(h * scale));
        if (pw <= 0 || ph <= 0 || pw > 8192 || ph > 8192)
            throw ManifestError("line " + std::to_string(e.line) + ": bad size for " + name);
        Canvas c(pw, ph, opaque);
        // From here on one unit is one point. paint runs once for each scale, so it has to draw
        // the same picture both times and must not use up what it captured.
        cairo_scale(c.cr, scale, scale);
        paint(c.cr);
        std::string const leaf = name + (scale == 2 ? "@2x.png" : ".png");
        c.write(folder / leaf);
        // Listed only once the file is in place.
        written.push_back(leaf);
    }
}

void needSize(Entry const& e) {
    if (e.width <= 0 || e.height <= 0)
        throw ManifestError("line " + std::to_string(e.line) + ": " + e.kind + " needs a size");
}

void drawEntry(Entry const& e, std::filesystem::path const& folder, std::vector<std::string>& written) {
    double const w = e.width, h = e.height;
    if (e.kind == "styled") {
        std::string look = text(e, "look");
        if (look != "off" && look != "on")
            throw ManifestError("line " + std::to_string(e.line) + ": look=off|on");
        // The two sizes come from separate tables with their own margins, so each is drawn
        // directly in its pixels rather than scaled. The one at a smaller size takes the plain
        // name and kDouble the "@2x" one.
        for (auto const* b : {&DJStyleTables::kSingle, &DJStyleTables::kDouble}) {
            Canvas c(b->width, b->height, false);
            styledBackground(c.cr, *b, look == "on");
            std::string const leaf = e.name + (b == &DJStyleTables::kDouble ? "@2x.png" : ".png");
            c.write(folder / leaf);
            written.push_back(leaf);
        }
        return;
    }
    needSize(e);
    // Passes on what is the same for all pictures of this entry, so the branches below give only
    // name, size and painter.
    auto both = [&](std::string const& name, double pw, double ph, auto&& paint, bool opaque = false) {
        drawBoth(e, name, pw, ph, folder, written, paint, opaque);
    };
    if (e.kind == "platter")
        return both(e.name, w, h, [&](cairo_t* cr) { platter(cr, w); });
    if (e.kind == "holes")
        return both(e.name, w, h, [&](cairo_t* cr) { digitalPlatter(cr, w); });
    if (e.kind == "bullets") {
        int n = count(e, "count", 30);
        // By default the dots, 1.15 in radius, stay just inside the picture: for w = 100 they
        // reach to 48 + 1.15 = 49.15 of 50.
        double radius = number(e, "radius", w / 2 - 2);
        return both(e.name, w, h, [&](cairo_t* cr) { bullets(cr, w, n, radius); });
    }
    if (e.kind == "arm")
        return both(e.name, w, h, [&](cairo_t* cr) { arm(cr, w); });
    if (e.kind == "dot") {
        Rgb c{};
        // Reads three numbers with commas between them, such as 1,0.5,0. Fewer than three are
        // refused.
        if (std::sscanf(text(e, "rgb").c_str(), "%lf,%lf,%lf", &c.r, &c.g, &c.b) != 3)
            throw ManifestError("line " + std::to_string(e.line) + ": rgb=R,G,B");
        return both(e.name, w, h, [&](cairo_t* cr) { dot(cr, w, c); });
    }
    if (e.kind == "pin")
        return both(e.name, w, h, [&](cairo_t* cr) { pin(cr, w); });
    if (e.kind == "mask")
        return both(
            e.name, w, h, [&](cairo_t* cr) { mask(cr, w, h); }, true);
    if (e.kind == "puck")
        return both(e.name, w, h, [&](cairo_t* cr) { puck(cr, std::min(w, h), text(e, "lit") == "1"); });
    if (e.kind == "grid")
        return both(
            e.name, w, h, [&](cairo_t* cr) { gridMask(cr, w, h, count(e, "cells", 4)); }, true);
    if (e.kind == "pad")
        return both(e.name, w, h, [&](cairo_t* cr) { pad(cr, w, h, text(e, "lit") == "1"); });
    if (e.kind == "shape")
        return both(e.name, w, h, [&](cairo_t* cr) { waveShape(cr, w, h, text(e, "wave")); });
    std::string const sample = text(e, "sample");
    if (e.kind == "knob") {
        int const n = count(e, "frames", 64), columns = count(e, "columns", 8);
        // At least two frames, because the position divides by n - 1, and full rows only, so the
        // sheet has no empty cells.
        if (n % columns != 0 || n < 2 || sample.empty())
            throw ManifestError("line " + std::to_string(e.line) + ": frames a multiple of columns, a sample name");
        int const rows = n / columns;
        // A second picture of a single frame, with the knob at its lowest position.
        both(sample, w, h, [&](cairo_t* cr) { knobFrame(cr, w, h, 0); });
        return both(e.name, w * columns, h * rows, [&](cairo_t* cr) {
            for (int i = 0; i < n; ++i) {
                cairo_save(cr);
                // Frames run along the rows: with 64 in 8 columns, frame 9 is in column 1 of row 1
                // and shows 9 / 63 of the sweep. Save and restore around each one keep the shifts
                // from adding up.
                cairo_translate(cr, (i % columns) * w, (i / columns) * h);
                knobFrame(cr, w, h, double(i) / (n - 1));
                cairo_restore(cr);
            }
        });
    }
    if (e.kind == "meter" || e.kind == "level") {
        int const n = count(e, e.kind == "meter" ? "segments" : "steps", 10);
        if (sample.empty())
            throw ManifestError("line " + std::to_string(e.line) + ": a sample name");
        bool const horizontal = w > h;
        // A segment's size in points has to be whole, so that it starts on a pixel edge and the
        // sample matches it: 100 points hold 10 segments, but 8 would be 12.5 each. An upright
        // meter 100 high has segment 0 at y = 90 and segment 9 at 0.
        double const sw = horizontal ? w / n : w, sh = horizontal ? h : h / n;
        if (std::fabs(sw - std::round(sw)) > 1e-9 || std::fabs(sh - std::round(sh)) > 1e-9)
            throw ManifestError("line " + std::to_string(e.line) + ": the size must hold whole segments");
        // Meters fill from the left or the bottom: the first segment is there.
        auto at = [&](int k) { return horizontal ? std::pair{k * sw, 0.0} : std::pair{0.0, h - (k + 1) * sh}; };
        Rgb const levelColour{1.0, 0.55, 0.1};
        both(sample, sw, sh, [&](cairo_t* cr) {
            segment(cr, 0, 0, sw, sh, e.kind == "meter" ? meterColour(0) : levelColour, horizontal);
        });
        return both(e.name, w, h, [&](cairo_t* cr) {
            for (int k = 0; k < n; ++k) {
                auto [x, y] = at(k);
                // A segment takes the colour of its middle. Ten segments give six green, two
                // yellow at 0.65 and 0.75, and two red at 0.85 and 0.95.
                segment(cr, x, y, sw, sh, e.kind == "meter" ? meterColour((k + 0.5) / n) : levelColour, horizontal);
            }
        });
    }
    if (e.kind == "fader")
        return both(e.name, w, h, [&](cairo_t* cr) { fader(cr, w, h); });
    if (e.kind == "cursor")
        return both(e.name, w, h, [&](cairo_t* cr) { cursor(cr, w, h); });
    if (e.kind == "pickertab") {
        std::string const glyph = text(e, "glyph");
        return both(e.name, w, h, [&](cairo_t* cr) { pickerTab(cr, std::min(w, h), glyph); });
    }
    if (e.kind == "album")
        return both(e.name, w, h, [&](cairo_t* cr) { defaultAlbum(cr, w, h); });
    if (e.kind == "button") {
        // The lit face takes the normal glyph unless it is given one of its own. It is a separate
        // picture with its own name, so that name is required.
        std::string const on = text(e, "on"), glyph = text(e, "glyph", "none"), onGlyph = text(e, "onglyph", glyph);
        if (on.empty())
            throw ManifestError("line " + std::to_string(e.line) + ": a name for the lit face");
        std::string const label = text(e, "label");
        // Grows with the height up to 13 points: a button 20 high gets 9 and one 40 high gets 13.
        double const size = number(e, "textSize", std::min(h * 0.45, 13.0));
        auto face = [&](cairo_t* cr, bool lit) {
            button(cr, w, h, lit, lit ? onGlyph : glyph);
            if (!label.empty())
                centredText(cr, w, h, label, size, lit ? kRed : Rgb{0.8, 0.8, 0.82});
        };
        both(e.name, w, h, [&](cairo_t* cr) { face(cr, false); });
        return both(on, w, h, [&](cairo_t* cr) { face(cr, true); });
    }
    if (e.kind == "plate") {
        std::string const look = text(e, "look");
        if (look != "vinyl" && look != "digital")
            throw ManifestError("line " + std::to_string(e.line) + ": look=vinyl|digital");
        return both(e.name, w, h, [&](cairo_t* cr) { plate(cr, w, h, look == "digital"); });
    }
    if (e.kind == "caption") {
        std::string const words = text(e, "text");
        if (words.empty())
            throw ManifestError("line " + std::to_string(e.line) + ": text=WORDS");
        return both(e.name, w, h, [&](cairo_t* cr) { centredText(cr, w, h, words, h * 0.8, {0.78, 0.8, 0.84}); });
    }
    if (e.kind == "marker") {
        int const n = count(e, "frames", 33), columns = count(e, "columns", 1);
        if (n % columns != 0 || n < 2 || sample.empty())
            throw ManifestError("line " + std::to_string(e.line) + ": frames a multiple of columns, a sample name");
        // The sample shows the mark in the middle. With the default of 33 frames, frame 16 is the
        // same picture, as 16 / 32 is 0.5.
        both(sample, w, h, [&](cairo_t* cr) { markerFrame(cr, w, h, 0.5); });
        return both(e.name, w * columns, h * (n / columns), [&](cairo_t* cr) {
            for (int i = 0; i < n; ++i) {
                cairo_save(cr);
                cairo_translate(cr, (i % columns) * w, (i / columns) * h);
                markerFrame(cr, w, h, double(i) / (n - 1));
                cairo_restore(cr);
            }
        });
    }
    if (e.kind == "slot")
        return both(e.name, w, h, [&](cairo_t* cr) { slot(cr, w, h); });
    if (e.kind == "glow")
        return both(e.name, w, h, [&](cairo_t* cr) { glow(cr, w, h); });
    // Reached when no branch above has returned, so a new kind needs its branch before this line.
    throw ManifestError("line " + std::to_string(e.line) + ": unknown kind \"" + e.kind + "\"");
}

}  // namespace

std::vector<Entry> parseManifest(std::string const& all) {
    std::vector<Entry> entries;
    std::istringstream in(all);
    std::string line;
    // n counts blank lines and comments as well, so the number in an error is the one an editor
    // shows.
    for (int n = 1; std::getline(in, line); ++n) {
        // Cuts at the first "#" wherever it stands, so a value cannot contain one.
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        Entry e;
        e.line = n;
        std::string size;
        if (!(words >> e.name))
            continue;
        if (!(words >> e.kind >> size))
            throw ManifestError("line " + std::to_string(n) + ": name kind size");
        // The name becomes a file name inside the target folder. Without a slash or a leading dot
        // it cannot lead out of it.
        if (e.name.find('/') != std::string::npos || e.name[0] == '.')
            throw ManifestError("line " + std::to_string(n) + ": a name is a plain leaf");
        // A dash leaves the entry's size at its defaults, for kinds that bring their own.
        if (size != "-") {
            char x = 0;
            std::istringstream s(size);
            // Reading the last number runs into the end of the text, which sets eof. Anything
            // behind it, as in "32x32px", leaves eof unset and is refused.
            if (!(s >> e.width >> x >> e.height) || x != 'x' || !s.eof())
                throw ManifestError("line " + std::to_string(n) + ": size as WxH");
        }
        for (std::string word; words >> word;) {
            // Splits at the first "=", so a=b=c gives the key a and the value b=c. A key given
            // twice keeps its last value.
            auto eq = word.find('=');
            if (eq == std::string::npos || eq == 0)
                throw ManifestError("line " + std::to_string(n) + ": key=value");
            e.params[word.substr(0, eq)] = word.substr(eq + 1);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<Entry> readManifest(std::filesystem::path const& file) {
    std::ifstream in(file);
    if (!in)
        throw ManifestError("cannot read " + file.string());
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file gives an empty text and so no entries, which is not an error.
    return parseManifest(all.str());
}

std::vector<std::string> drawAll(std::vector<Entry> const& entries, std::filesystem::path const& folder) {
    // Creates missing parent folders as well, and an existing folder is no error.
    std::filesystem::create_directories(folder);
    std::vector<std::string> written;
    // Two entries with the same name write the same files: the later picture stays, and the names
    // appear twice in the result.
    for (auto const& e : entries)
        drawEntry(e, folder, written);
    return written;
}

}  // namespace orbel::art
