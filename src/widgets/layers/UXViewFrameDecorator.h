#pragma once
// A view that draws an opaque white frame 3 points wide around its bounds.

#include "platform/ui/View.h"

class UXViewFrameDecorator : public platform::ui::View {
public:
    static constexpr float kLineWidth = 3;

    using View::View;
    // Layout files can make it by its name once this has run.
    static void registerLayoutClass();
    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;
};
