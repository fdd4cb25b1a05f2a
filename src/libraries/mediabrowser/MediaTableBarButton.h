#pragma once
// The picker's "Close": a momentary one-segment control in the bar style,
// dressed as a navigation bar button, as wide as its title needs.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MediaTableBarButton {
public:
    using Color = platform::ui::Color;
    static constexpr float kHeight = 30;
    static constexpr float kPadding = 15;

    // A clear tint (none) shows the bar's own face; action runs on a press.
    MediaTableBarButton(std::optional<Color> tint, std::string title, std::function<void()> action);
    ~MediaTableBarButton();
    MediaTableBarButton(MediaTableBarButton const&) = delete;
    MediaTableBarButton& operator=(MediaTableBarButton const&) = delete;

    // The title's width in the system font of that size, plus the padding.
    static float widthForTitle(std::string const& title, float fontSize);

    std::shared_ptr<platform::ui::View> const& buttonView() const { return buttonView_; }
    std::shared_ptr<platform::ui::SegmentedControl> const& content() const { return content_; }
    // The bar button item with buttonView as its custom view.
    std::shared_ptr<platform::ui::BarButtonItem> const& barButton() const { return barButton_; }

    std::string const& title() const { return title_; }
    void setTitle(std::string title);
    std::optional<Color> tint() const { return tint_; }
    void setTint(std::optional<Color> tint);
    // Off: the button takes no touches and is drawn at half opacity.
    void setUserInteractionEnabled(bool on);
    // 13-point title in the upright bar, 12 otherwise.
    void updateOnOrientationChange(bool large);

private:
    void resize();

    std::shared_ptr<platform::ui::View> buttonView_;
    std::shared_ptr<platform::ui::SegmentedControl> content_;
    std::shared_ptr<platform::ui::BarButtonItem> barButton_;
    std::string title_;
    std::optional<Color> tint_;
    float fontSize_ = 13;
};
