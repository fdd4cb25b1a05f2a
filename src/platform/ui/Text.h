#pragma once
// Text drawn with Pango. "Helvetica", "Helvetica-Bold" and the system fonts
// are Liberation Sans through the project's fontconfig file.

#include "platform/ui/Types.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <string_view>

namespace platform::ui {

struct Font {
    std::string family = "Helvetica";
    float size = 17;  // points

    static Font named(std::string family, float size) { return {std::move(family), size}; }
    static Font systemFontOfSize(float size) { return {"Helvetica", size}; }
    static Font boldSystemFontOfSize(float size) { return {"Helvetica-Bold", size}; }
    friend bool operator==(Font const&, Font const&) = default;
};

namespace text {

// Adds the project's font names to fontconfig; once, before any text.
void installFonts();
// Owned by the caller (pango_font_description_free).
PangoFontDescription* describe(Font const& font);
// A layout of the text in font on cr, wrapped at width when width > 0.
PangoLayout* layout(cairo_t* cr, std::string_view text, Font const& font, float width = -1,
                    TextAlignment align = TextAlignment::Left);
// Logical size of the text, in points.
Size measure(std::string_view text, Font const& font, float width = -1);
// Draws in r, centred vertically; wraps when wrap is set, else one line.
void draw(cairo_t* cr, std::string_view text, Font const& font, Rect r, TextAlignment align, Color colour,
          bool wrap = false);

}  // namespace text
}  // namespace platform::ui
