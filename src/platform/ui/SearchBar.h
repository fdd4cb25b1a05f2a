#pragma once
// A search field in a bar, with a Cancel button that can be shown at its
// right. The delegate hears the editing begin and end, every typed change,
// the search key (Return) and the Cancel button.

#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform::ui {

class Button;
class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, std::string const&) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

class SearchBar : public View {
public:
    static constexpr float kHeight = 44;
    static constexpr float kCancelWidth = 60;

    explicit SearchBar(Rect frame = {0, 0, 320, kHeight});

    // Tells the delegate nothing.
    std::string const& text() const;
    void setText(std::string text);
    std::string const& placeholder() const;
    void setPlaceholder(std::string text);

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle style);
    // Kept for the callers; the desktop's field never corrects.
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }

    void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<TextField> const& textField() { return attach(), field_; }
    std::shared_ptr<Button> const& cancelButton() { return attach(), cancel_; }
    bool isFirstResponder() const { return field_->isFirstResponder(); }
    bool becomeFirstResponder() { return attach(), field_->becomeFirstResponder(); }
    // Hides the keyboard: the editing ends.
    bool resignFirstResponder() { return field_->resignFirstResponder(); }

    void layoutSubviews() override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    class FieldDelegate;
    void attach();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    BarStyle style_ = BarStyle::Default;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    bool showsCancel_ = false, attached_ = false;
};

}  // namespace platform::ui
