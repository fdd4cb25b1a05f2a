/*
 * Holds a text and its style as plain values that drawRect reads at the next paint, so the setters
 * only store a value and ask for a redraw. A new label is black, left aligned and on one line.
 */
#pragma once
// One or more lines of text. Takes no touches unless told to.

#include "platform/ui/Text.h"
#include "platform/ui/View.h"

#include <string>

namespace platform::ui {

class Label : public View {
public:
    // Both constructors switch touches off, since View is built first with its own setting.
    Label() { setUserInteractionEnabled(false); }
    explicit Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

    std::string const& text() const { return text_; }
    void setText(std::string t);
    Font const& font() const { return font_; }
    // The comma makes one statement of the store and the redraw request, in that order.
    void setFont(Font f) { font_ = std::move(f), setNeedsDisplay(); }
    Color textColor() const { return colour_; }
    void setTextColor(Color c) { colour_ = c, setNeedsDisplay(); }
    TextAlignment textAlignment() const { return align_; }
    void setTextAlignment(TextAlignment a) { align_ = a, setNeedsDisplay(); }
    // 1: one line; 0: as many as the text wraps to.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n) { lines_ = n, setNeedsDisplay(); }

    void drawRect(cairo_t* cr, Rect dirty) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    std::string text_;
    Font font_ = Font::systemFontOfSize(17);
    Color colour_{0, 0, 0, 1};
    TextAlignment align_ = TextAlignment::Left;
    int lines_ = 1;
};

}  // namespace platform::ui
