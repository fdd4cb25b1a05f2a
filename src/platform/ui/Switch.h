#pragma once
// An on/off switch of its own size (79 x 27 points whatever frame it is
// given). A tap flips it and sends ValueChanged.

#include "platform/ui/Control.h"

namespace platform::ui {

class Switch : public Control {
public:
    static constexpr Size kSize{79, 27};

    Switch() : Switch(Rect{0, 0, kSize.width, kSize.height}) {}
    explicit Switch(Rect frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    void drawRect(cairo_t* cr, Rect dirty) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    bool on_ = false;
};

}  // namespace platform::ui
