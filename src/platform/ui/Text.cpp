/*
 * Lays out, measures and draws text with Pango on cairo. Both measure() and draw() go through
 * layout(), so a measured size matches what is drawn with the same width. layout() takes its font
 * from describe(), which installs the font configuration first, so callers need no setup call.
 */
#include "platform/ui/Text.h"

#include "platform/files/Folders.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace platform::ui::text {

void installFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto file = files::DesktopFolders().resources / "fonts" / "fonts.conf";
        // Loads the system's configuration and fonts as a separate object. The project file is
        // merged into it before it becomes current. If loading fails, fontconfig is left as it was
        // and call_once does not try again.
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (config == nullptr)
            return;
        std::error_code ec;
        if (std::filesystem::exists(file, ec))
            FcConfigParseAndLoad(config, reinterpret_cast<FcChar8 const*>(file.c_str()), FcTrue);
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);  // the current configuration keeps its own reference
    });
}

PangoFontDescription* describe(Font const& font) {
    installFonts();
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    // Absolute size is in Pango units and bypasses the resolution setting: size 17 becomes 17 *
    // 1024 = 17408.
    pango_font_description_set_absolute_size(d, double(font.size) * PANGO_SCALE);
    return d;
}

PangoLayout* layout(cairo_t* cr, std::string_view s, Font const& font, float width, TextAlignment align) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    // Resolution-independent metrics: the same layout at every scale.
    PangoContext* pc = pango_layout_get_context(l);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pc, opts);
    cairo_font_options_destroy(opts);
    // Pango does not notice changes made to the context, so the layout must be told to drop what
    // it computed with the old options.
    pango_layout_context_changed(l);
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    // The length is passed because a string_view need not end in a zero byte.
    pango_layout_set_text(l, s.data(), int(s.size()));
    // Without a width the text stays unwrapped and alignment has no box to work in, which is why
    // draw() shifts single lines itself.
    if (width > 0) {
        pango_layout_set_width(l, int(width * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(l, align == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                  : align == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                  : PANGO_ALIGN_LEFT);
    return l;
}

namespace {
// Measuring needs a context but no pixels, so one tiny surface is kept for the life of the
// program.
cairo_t* measuringContext() {
    static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* cr = cairo_create(s);
    return cr;
}
}  // namespace

Size measure(std::string_view s, Font const& font, float width) {
    PangoLayout* l = layout(measuringContext(), s, font, width);
    int w = 0, h = 0;
    pango_layout_get_size(l, &w, &h);
    g_object_unref(l);
    return {float(w) / PANGO_SCALE, float(h) / PANGO_SCALE};
}

void draw(cairo_t* cr, std::string_view s, Font const& font, Rect r, TextAlignment align, Color c, bool wrap) {
    if (s.empty() || r.isEmpty())
        return;
    PangoLayout* l = layout(cr, s, font, wrap ? r.width() : -1, align);
    int w = 0, h = 0;
    pango_layout_get_size(l, &w, &h);
    float tw = float(w) / PANGO_SCALE, th = float(h) / PANGO_SCALE;
    float x = r.x();
    if (!wrap) {
        if (align == TextAlignment::Center)
            x += (r.width() - tw) / 2;
        if (align == TextAlignment::Right)
            x += r.width() - tw;
    }
    // The clip and colour are undone by the restore. Text taller than the box overflows equally
    // above and below and is cut at both edges.
    cairo_save(cr);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_move_to(cr, x, r.y() + (r.height() - th) / 2);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
    g_object_unref(l);
}

}  // namespace platform::ui::text
