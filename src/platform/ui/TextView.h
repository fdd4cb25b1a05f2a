/*
 * Gives the shared text input its several-line behaviour and reports editing to a delegate.
 */
#pragma once
// A text input of several lines, wrapped at its width; Return starts a new line.

#include "platform/ui/TextInputView.h"

#include <memory>

namespace platform::ui {

class TextView;

// The methods do nothing by default, so a delegate overrides just those it wants.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public TextInputView {
public:
    using TextInputView::TextInputView;

    void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

protected:
    bool isMultiline() const override { return true; }
    void didBeginEditing() override;
    void didEndEditing() override;
    void didChange() override;
    // False tells the base class that the key was not handled here.
    bool returnPressed() override { return false; }

private:
    // Weak, so whoever sets the delegate must keep it alive.
    std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform::ui
