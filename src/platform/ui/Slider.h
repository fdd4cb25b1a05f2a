#pragma once
// A horizontal slider: the thumb follows the finger along the track. Sends
// ValueChanged while the value moves (or only at the end when not
// continuous), then TouchUpInside or TouchUpOutside.

#include "platform/ui/Control.h"

namespace platform::ui {

class Slider : public Control {
public:
    static constexpr float kThumbSize = 23;

    using Control::Control;

    float value() const { return value_; }
    // Kept within minimum .. maximum.
    void setValue(float v, bool animated = false);
    float minimumValue() const { return min_; }
    void setMinimumValue(float v);
    float maximumValue() const { return max_; }
    void setMaximumValue(float v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    // The thumb's rectangle in bounds coordinates.
    Rect thumbRect() const;

    void drawRect(cairo_t* cr, Rect dirty) override;
    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    void track(Touch const& t);
    float value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true, moved_ = false;
};

}  // namespace platform::ui
