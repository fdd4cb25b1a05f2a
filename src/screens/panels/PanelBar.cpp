/*
 * Widens a bar and places its tagged children anew from that width.
 */
#include "screens/panels/PanelBar.h"

#include "platform/ui/View.h"

void stretchPanelBar(platform::ui::View& bar, float width) {
    constexpr float kMargin = 6;
    auto const f = bar.frame();
    bar.setFrame({0, 0, width, f.height()});
    for (auto const& v : bar.subviews()) {
        auto const r = v->frame();
        // At a width of 480, a button 60 wide goes to x 414.
        if (v->tag() == 1)
            v->setFrame({width - r.width() - kMargin, r.y(), r.width(), r.height()});
        else if (v->tag() == 2)
            v->setFrame({(width - r.width()) / 2, r.y(), r.width(), r.height()});
    }
}
