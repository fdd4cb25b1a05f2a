/*
 * Specialises the general text input to a single line, mostly by overriding hooks that the base
 * calls while it handles focus, keys and drawing. Focus changes and Return go on to a delegate,
 * which is held weakly and may be absent.
 */
#pragma once
// A one-line text input with a placeholder. Return asks the delegate's
// textFieldShouldReturn; the delegate decides whether the field resigns.

#include "platform/ui/TextInputView.h"

#include <memory>

namespace platform::ui {

class TextField;

// Every method has a default that permits or does nothing, so a delegate overrides just what it
// needs.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class TextField : public TextInputView {
public:
    using TextInputView::TextInputView;

    std::string const& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { placeholder_ = std::move(p), setNeedsDisplay(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    // Null once the delegate is gone; the returned pointer keeps it alive during a call.
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; }

    bool canBecomeFirstResponder() override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

protected:
    // Makes insertText turn line breaks into spaces and drawRect centre the text vertically.
    bool isMultiline() const override { return false; }
    // Drawn by the base in grey while the text is empty.
    std::string const& placeholderText() const override { return placeholder_; }
    void didBeginEditing() override;
    void didEndEditing() override;
    bool returnPressed() override;

private:
    std::string placeholder_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace platform::ui
