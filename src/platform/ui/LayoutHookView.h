#pragma once
// A view whose owner lays its subviews out again when its size changes: the
// root view of containers that must follow the frame they are given.

#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {

class LayoutHookView : public View {
public:
    LayoutHookView(Rect frame, std::function<void()> layout) : View(frame), layout_(std::move(layout)) {}
    void layoutSubviews() override {
        if (layout_)
            layout_();
    }

private:
    std::function<void()> layout_;
};

}  // namespace platform::ui
