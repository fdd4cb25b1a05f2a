#pragma once
// A bar across the top of a screen: a title (or a title view) in the middle,
// bar button items on the left from the left edge and on the right from the
// right edge. Items added as subviews (as layout files do) join the side
// their own side names; other subviews stay where their frames put them.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class BarButtonItem;
class Label;

enum class BarStyle { Default, Black };

class NavigationBar : public View {
public:
    static constexpr float kHeight = 44;
    static constexpr float kMargin = 5;
    static constexpr float kGap = 6;

    NavigationBar();
    explicit NavigationBar(Rect frame);

    std::string const& title() const;
    void setTitle(std::string title);
    std::shared_ptr<Label> const& titleLabel() const { return titleLabel_; }
    // Centred in the bar instead of the title.
    std::shared_ptr<View> const& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);

    std::vector<std::shared_ptr<BarButtonItem>> const& leftBarButtonItems() const { return left_; }
    std::vector<std::shared_ptr<BarButtonItem>> const& rightBarButtonItems() const { return right_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);

    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle s) { style_ = s, setNeedsDisplay(); }
    // The bar's colour, and the items' unless they have their own.
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c);
    Color barColor() const;

    void didAddSubview(View& view) override;
    void willRemoveSubview(View& view) override;
    void layoutSubviews() override;
    void drawRect(cairo_t* cr, Rect dirty) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    void replace(std::vector<std::shared_ptr<BarButtonItem>>& side, std::vector<std::shared_ptr<BarButtonItem>> items,
                 bool left);

    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
    BarStyle style_ = BarStyle::Default;
    std::optional<Color> tint_;
    bool placing_ = false;
};

}  // namespace platform::ui
