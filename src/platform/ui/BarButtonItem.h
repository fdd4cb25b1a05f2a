#pragma once
// A button of a navigation bar: a title on a bordered face, or a custom view
// in its place. Its actions are a control's (TouchUpInside when tapped);
// disabled, it is greyed and takes no taps. The bar places it on its left or
// right side and sizes it to its title or custom view.

#include "platform/ui/Button.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem : public Button {
public:
    static constexpr float kHeight = 30;
    static constexpr float kMinWidth = 44;
    static constexpr float kPadding = 10;
    enum class Side { Left, Right };

    BarButtonItem();
    explicit BarButtonItem(std::string title, BarButtonItemStyle style = BarButtonItemStyle::Bordered);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    std::string title() const { return titleForState(ControlState::Normal).value_or(std::string()); }
    void setTitle(std::string title);
    using Button::setTitle;
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s, setNeedsDisplay(); }
    // Shown instead of the title and face; it takes its own touches.
    std::shared_ptr<View> const& customView() const { return custom_; }
    void setCustomView(std::shared_ptr<View> view);
    // A fixed width; 0 fits the title or the custom view.
    float width() const { return width_; }
    void setWidth(float w);
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c) { tint_ = c, setNeedsDisplay(); }
    Side side() const { return side_; }
    void setSide(Side s);

    // The size the bar gives it.
    Size fittingSize() const;

    void drawRect(cairo_t* cr, Rect dirty) override;
    void layoutSubviews() override;
    // A subview added without setCustomView (as a layout file does) becomes the custom view.
    void didAddSubview(View& view) override;
    void willRemoveSubview(View& view) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

protected:
    void stateDidChange() override;

private:
    void askBarToLayOut();

    BarButtonItemStyle style_ = BarButtonItemStyle::Bordered;
    std::shared_ptr<View> custom_;
    std::optional<Color> tint_;
    float width_ = 0;
    Side side_ = Side::Left;
};

}  // namespace platform::ui
