/*
 * Combines a text field and a Cancel button and passes their events on to the bar's delegate.
 * Beginning, ending and Return arrive through an inner field delegate, while typing and Cancel
 * arrive through control targets. The subviews and targets are added by attach, not by the
 * constructor, because it needs shared_from_this, which works only once a shared_ptr owns the bar.
 * The first layout or use of an accessor such as textField triggers it.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Button.h"

namespace platform::ui {

class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}
    void textFieldDidBeginEditing(TextField&) override {
        if (auto d = bar_.delegate())
            d->searchBarTextDidBeginEditing(bar_);
    }
    void textFieldDidEndEditing(TextField&) override {
        if (auto d = bar_.delegate())
            d->searchBarTextDidEndEditing(bar_);
    }
    // Return is the search key; the delegate decides whether editing ends.
    bool textFieldShouldReturn(TextField&) override {
        if (auto d = bar_.delegate())
            d->searchBarSearchButtonClicked(bar_);
        return false;
    }

private:
    SearchBar& bar_;  // owns this
};

SearchBar::SearchBar(Rect frame) : View(frame) {
    setBarStyle(BarStyle::Default);
    field_ = std::make_shared<TextField>();
    field_->setBackgroundColor(Color{1, 1, 1, 1});
    field_->setFont(Font::systemFontOfSize(15));
    field_->setPlaceholder("Search");
    cancel_ = std::make_shared<Button>();
    cancel_->setTitle("Cancel", ControlState::Normal);
    cancel_->setTitleColor(Color{1, 1, 1, 1}, ControlState::Normal);
    cancel_->setBackgroundColor(Color{0.3f, 0.3f, 0.3f, 1});
    cancel_->setHidden(true);
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    field_->setDelegate(fieldDelegate_);
}

void SearchBar::attach() {
    if (attached_)
        return;
    // Set before the work below, since layoutSubviews calls attach again and would otherwise
    // recurse without end.
    attached_ = true;
    addSubview(field_);
    addSubview(cancel_);
    // The bar owns both controls, so a strong capture in their handlers would form a cycle and
    // keep the bar alive.
    std::weak_ptr<SearchBar> self = std::static_pointer_cast<SearchBar>(shared_from_this());
    field_->addTarget(
        nullptr,
        [self](Control&) {
            if (auto bar = self.lock())
                if (auto d = bar->delegate())
                    d->searchBarTextDidChange(*bar, bar->text());
        },
        TextInputView::kEditingChangedEvent);
    cancel_->addTarget(
        nullptr,
        [self](Control&) {
            if (auto bar = self.lock())
                if (auto d = bar->delegate())
                    d->searchBarCancelButtonClicked(*bar);
        },
        ControlEvent::TouchUpInside);
    layoutSubviews();
}

std::string const& SearchBar::text() const { return field_->text(); }
void SearchBar::setText(std::string text) { field_->setText(std::move(text)); }
std::string const& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(std::string text) { field_->setPlaceholder(std::move(text)); }

// The second argument is ignored: the button appears or disappears at once.
void SearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancel_ = shows;
    cancel_->setHidden(!shows);
    setNeedsLayout();
    // Before attaching, a direct layout would call attach, which fails if no shared_ptr owns the
    // bar yet. The layout request above is enough then.
    if (attached_)
        layoutSubviews();
}

void SearchBar::setBarStyle(BarStyle style) {
    style_ = style;
    setBackgroundColor(style == BarStyle::Black ? Color{0.1f, 0.1f, 0.1f, 1} : Color{0.68f, 0.74f, 0.8f, 1});
}

void SearchBar::layoutSubviews() {
    attach();
    Rect b = bounds();
    // In a bar 320 wide the field is 304 wide without the button. With it, 66 more is set aside:
    // the field is 238 wide and ends at 246, and the button starts at 254.
    float right = showsCancel_ ? kCancelWidth + 6 : 0;
    // A bar smaller than its margins gives a size of zero, not a negative one.
    field_->setFrame({8, 8, std::max(0.f, b.width() - 16 - right), std::max(0.f, b.height() - 16)});
    cancel_->setFrame({b.width() - kCancelWidth - 6, 7, kCancelWidth, std::max(0.f, b.height() - 14)});
}

bool SearchBar::setLayoutAttribute(std::string_view name, std::string_view value) {
    if (name == "placeholder") {
        setPlaceholder(std::string(value));
        return true;
    }
    return View::setLayoutAttribute(name, value);
}

}  // namespace platform::ui
