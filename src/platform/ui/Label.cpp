/*
 * Draws the label through the shared text routine and turns layout file attributes into setter
 * calls; names it does not know go on to View.
 */
#include "platform/ui/Label.h"

#include "platform/ui/LayoutValues.h"

namespace platform::ui {

void Label::setText(std::string t) {
    if (t == text_)
        return;
    text_ = std::move(t);
    setNeedsDisplay();
}

void Label::drawRect(cairo_t* cr, Rect) { text::draw(cr, text_, font_, bounds(), align_, colour_, lines_ != 1); }

bool Label::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    // Family and size each rebuild the font with the other half kept, so the two attributes may
    // come in either order.
    if (name == "text")
        setText(std::string(value));
    else if (name == "fontFamily")
        setFont(Font::named(std::string(value), font_.size));
    else if (name == "fontSize")
        setFont(Font::named(font_.family, parseFloat(value)));
    else if (name == "textColor")
        setTextColor(parseColor(value));
    else if (name == "numberOfLines")
        setNumberOfLines(parseInt(value));
    else if (name == "textAlignment")
        setTextAlignment(parseTextAlignment(value));
    else
        return View::setLayoutAttribute(name, value);
    // Reached by the branches above; View's own answer is returned directly.
    return true;
}

}  // namespace platform::ui
