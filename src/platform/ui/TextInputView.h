#pragma once
// Editable UTF-8 text: the shared part of text fields and text views. A tap
// makes it the first responder (the keyboard's input); typed text replaces
// the selection; the caret moves by whole characters. Invalid UTF-8 is
// refused whole.

#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::ui {

class TextInputView : public Control {
public:
    // Sent after every change of the text made by typing.
    static constexpr unsigned kEditingChangedEvent = 1u << 17;
    static constexpr float kInset = 2;

    using Control::Control;
    ~TextInputView() override;

    std::string const& text() const { return text_; }
    // Puts the caret at the end.
    void setText(std::string text);
    Font const& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f), setNeedsDisplay(); }
    Color textColor() const { return colour_; }
    void setTextColor(Color c) { colour_ = c, setNeedsDisplay(); }
    TextAlignment textAlignment() const { return align_; }
    void setTextAlignment(TextAlignment a) { align_ = a, setNeedsDisplay(); }
    bool isEditable() const { return editable_; }
    void setEditable(bool on) { editable_ = on; }

    // Byte offsets into text(), at character boundaries; the selection is
    // selectionStart() .. selectionEnd(), empty when it is only the caret.
    std::size_t caret() const { return caret_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    void setSelection(std::size_t start, std::size_t end);
    std::string selectedText() const;

    bool isFirstResponder() const;
    virtual bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Keyboard input while first responder.
    void insertText(std::string_view utf8);
    void keyDown(keyboard::Key key, unsigned modifiers);

    void touchesEnded(Touches const& touches, Event const& event) override;
    void drawRect(cairo_t* cr, Rect dirty) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

protected:
    virtual bool isMultiline() const = 0;
    // What is drawn greyed when the text is empty.
    virtual std::string const& placeholderText() const;
    virtual void didBeginEditing() {}
    virtual void didEndEditing() {}
    virtual void didChange() {}
    // Return: true when the key was handled.
    virtual bool returnPressed() = 0;

private:
    void replaceSelection(std::string_view with);
    std::size_t previousBoundary(std::size_t at) const;
    std::size_t nextBoundary(std::size_t at) const;

    std::string text_;
    std::size_t caret_ = 0, anchor_ = 0;
    Font font_ = Font::systemFontOfSize(17);
    Color colour_{0, 0, 0, 1};
    TextAlignment align_ = TextAlignment::Left;
    bool editable_ = true;
};

// True when bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace platform::ui
