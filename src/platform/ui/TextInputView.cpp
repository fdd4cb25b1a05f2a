/*
 * Edits and draws UTF-8 text with a caret and a selection. caret_ and anchor_ are byte offsets
 * that must stay on character starts; they are equal when nothing is selected. Typed text and
 * deletions go through replaceSelection(), which updates the text, collapses the selection and
 * then announces the change. Keyboard focus is kept in the keyboard namespace rather than in the
 * view, and keys, taps and drawing all consult it through the first-responder methods.
 */
#include "platform/ui/TextInputView.h"

#include "platform/ui/LayoutValues.h"

#include <algorithm>
#include <stdexcept>

namespace platform::ui {

// Accepts complete, shortest-form sequences; the empty string is valid. The boundary functions
// rely on this check when they step over continuation bytes.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte promises, with 9 marking a byte that
        // cannot lead. The next test also rejects a sequence cut off by the end of the text.
        std::size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        if (n == 9 || i + n >= s.size())
            return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. For E2 82
        // AC, the value goes from 2 to 0x82 to 0x20AC.
        std::uint32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past the Unicode range and surrogates. C0 80, for
        // instance, decodes to 0, below the minimum of 0x80 for two bytes.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

TextInputView::~TextInputView() = default;

void TextInputView::setText(std::string text) {
    // Invalid text leaves the old text and selection untouched. Setting text from code does not
    // send the editing-changed event.
    if (!isValidUtf8(text))
        return;
    text_ = std::move(text);
    caret_ = anchor_ = text_.size();
    setNeedsDisplay();
}

// Steps by code point. In "aé", which is 3 bytes long, going back from 3 passes the continuation
// byte at 2 and stops at 1.
std::size_t TextInputView::previousBoundary(std::size_t at) const {
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

std::size_t TextInputView::nextBoundary(std::size_t at) const {
    if (at >= text_.size())
        return text_.size();
    ++at;
    while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

void TextInputView::setSelection(std::size_t start, std::size_t end) {
    // Clamps to the text and moves back to a character start, so an offset of 1 inside a two-byte
    // letter becomes 0.
    auto fit = [&](std::size_t p) {
        p = std::min(p, text_.size());
        while (p > 0 && p < text_.size() && (static_cast<unsigned char>(text_[p]) & 0xC0) == 0x80)
            --p;
        return p;
    };
    anchor_ = fit(start);
    caret_ = fit(end);
    setNeedsDisplay();
}

std::string TextInputView::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

std::string const& TextInputView::placeholderText() const {
    static std::string const none;
    return none;
}

bool TextInputView::isFirstResponder() const { return keyboard::firstResponder().get() == this; }

bool TextInputView::canBecomeFirstResponder() { return isEnabled() && isUserInteractionEnabled(); }

bool TextInputView::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // The old input hears that editing ended before the keyboard moves, and this one hears that it
    // began only after, so the two hooks arrive in order.
    if (auto other = keyboard::firstResponder())
        other->didEndEditing();
    keyboard::take(std::static_pointer_cast<TextInputView>(shared_from_this()));
    setNeedsDisplay();
    didBeginEditing();
    return true;
}

bool TextInputView::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    // Released before the hook runs, so the focus has already been given up when didEndEditing is
    // called.
    keyboard::release(*this);
    setNeedsDisplay();
    didEndEditing();
    return true;
}

// Checks neither editable_ nor the encoding; callers do. Replacing bytes 1 to 3 of "hello" with
// "X" gives "hXlo" and the caret at 2. The hook and event come last, when text and caret agree
// again.
void TextInputView::replaceSelection(std::string_view with) {
    std::size_t a = selectionStart(), b = selectionEnd();
    text_.replace(a, b - a, with);
    caret_ = anchor_ = a + with.size();
    setNeedsDisplay();
    didChange();
    sendActionsForControlEvents(kEditingChangedEvent);
}

void TextInputView::insertText(std::string_view utf8) {
    if (!editable_ || !isValidUtf8(utf8))
        return;
    std::string clean(utf8);
    if (!isMultiline())
        std::replace_if(
            clean.begin(), clean.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    replaceSelection(clean);
}

void TextInputView::keyDown(keyboard::Key key, unsigned modifiers) {
    using keyboard::Key;
    bool extend = (modifiers & keyboard::kShift) != 0;
    // With Shift the anchor stays put and the selection grows or shrinks; otherwise it follows the
    // caret.
    auto moveTo = [&](std::size_t p) {
        caret_ = p;
        if (!extend)
            anchor_ = p;
        setNeedsDisplay();
    };
    switch (key) {
        case Key::Backspace:
            if (!editable_)
                break;
            // With nothing selected, the character before the caret is selected and then removed
            // like any selection. At the start of the text both offsets stay equal and no change
            // is sent.
            if (caret_ == anchor_)
                anchor_ = previousBoundary(caret_);
            if (caret_ != anchor_)
                replaceSelection({});
            break;
        case Key::Delete:
            if (!editable_)
                break;
            if (caret_ == anchor_)
                anchor_ = nextBoundary(caret_);
            if (caret_ != anchor_)
                replaceSelection({});
            break;
        // Without Shift, a selection collapses to its near edge instead of moving on: with 2 to 5
        // selected, Left goes to 2 and Right to 5.
        case Key::Left: moveTo(!extend && caret_ != anchor_ ? selectionStart() : previousBoundary(caret_)); break;
        case Key::Right: moveTo(!extend && caret_ != anchor_ ? selectionEnd() : nextBoundary(caret_)); break;
        case Key::Home:
        case Key::Up: moveTo(0); break;
        case Key::End:
        case Key::Down: moveTo(text_.size()); break;
        case Key::SelectAll: setSelection(0, text_.size()); break;
        case Key::Return:
            // returnPressed() is asked first; a line break is inserted only if it declines and the
            // input is multi-line and editable.
            if (!returnPressed() && isMultiline() && editable_)
                replaceSelection("\n");
            break;
        case Key::Tab: break;
        case Key::Escape: resignFirstResponder(); break;
    }
}

void TextInputView::touchesEnded(Touches const& touches, Event const& event) {
    bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    Control::touchesEnded(touches, event);
    // The caret goes to the end wherever the tap landed, also when the input already had the
    // focus.
    if (inside && becomeFirstResponder())
        setSelection(text_.size(), text_.size());
}

void TextInputView::drawRect(cairo_t* cr, Rect dirty) {
    View::drawRect(cr, dirty);
    Rect b = bounds().inset(kInset);
    bool empty = text_.empty();
    std::string const& shown = empty ? placeholderText() : text_;
    bool wrap = isMultiline();
    PangoLayout* layout = text::layout(cr, shown, font_, wrap ? b.width() : -1, align_);
    int lw = 0, lh = 0;
    pango_layout_get_size(layout, &lw, &lh);
    // Wrapped text starts at the top and Pango aligns it within the width. A single line is
    // centred vertically and shifted sideways here.
    double top = wrap ? b.y() : b.y() + (b.height() - lh / double(PANGO_SCALE)) / 2;
    double left = b.x();
    if (!wrap) {
        double w = lw / double(PANGO_SCALE);
        if (align_ == TextAlignment::Center)
            left += (b.width() - w) / 2;
        else if (align_ == TextAlignment::Right)
            left += b.width() - w;
    }
    // Pango takes byte indexes, as caret_ and anchor_ are, and answers in its own units relative
    // to the layout's corner.
    auto at = [&](std::size_t index) {
        PangoRectangle r;
        pango_layout_index_to_pos(layout, int(index), &r);
        return Rect{float(left + r.x / double(PANGO_SCALE)), float(top + r.y / double(PANGO_SCALE)), 0,
                    float(r.height / double(PANGO_SCALE))};
    };
    bool active = isFirstResponder();
    if (active && !empty && selectionStart() != selectionEnd()) {
        Rect a = at(selectionStart()), z = at(selectionEnd());
        cairo_set_source_rgba(cr, 0.3, 0.55, 0.95, 0.35);
        // A selection across lines is shown as one full-width band from the top of its first line
        // to the bottom of its last.
        if (a.y() == z.y())
            cairo_rectangle(cr, a.x(), a.y(), z.x() - a.x(), a.height());
        else
            cairo_rectangle(cr, b.x(), a.y(), b.width(), z.maxY() - a.y());
        cairo_fill(cr);
    }
    Color c = empty ? Color{0.7f, 0.7f, 0.7f, 1} : colour_;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_move_to(cr, left, top);
    pango_cairo_show_layout(cr, layout);
    if (active) {
        // With no text the layout holds the placeholder, so the caret is put at its left edge
        // instead of being looked up by index.
        Rect k = empty ? Rect{float(left), float(top), 0, float(lh / double(PANGO_SCALE))} : at(caret_);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.95);
        cairo_rectangle(cr, k.x(), k.y(), 2, k.height());
        cairo_fill(cr);
    }
    g_object_unref(layout);
}

bool TextInputView::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    if (name == "text")
        setText(std::string(value));
    else if (name == "fontSize")
        setFont(Font::named(font_.family, parseFloat(value)));
    else if (name == "textColor")
        setTextColor(parseColor(value));
    else if (name == "editable")
        setEditable(parseBool(value));
    else if (name == "textAlignment")
        setTextAlignment(parseTextAlignment(value));
    else
        return Control::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
