/*
 * Fits a screen designed at one width to its actual width: awakeFromNib records the loaded frames,
 * then layoutSubviews stretches bars and tables and centres the rest from those records.
 */
#include "libraries/samplebrowser/DJSB_ScreenView.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"

#include <algorithm>

using namespace platform::ui;

void DJSB_ScreenView::awakeFromNib() {
    designWidth_ = bounds().width();
    for (auto const& v : subviews()) {
        designFrames_[v.get()] = v->frame();
        // Bar button items aren't recorded, so layout leaves them where they are.
        if (dynamic_cast<NavigationBar*>(v.get()))
            for (auto const& inBar : v->subviews())
                if (!dynamic_cast<BarButtonItem*>(inBar.get()))
                    designFrames_[inBar.get()] = inBar->frame();
    }
}

void DJSB_ScreenView::layoutSubviews() {
    Rect const b = bounds();
    // A 320 wide design in 480 gives a shift of 80, applied to the recorded frame so repeated
    // layouts don't add up.
    float const shift = designWidth_ > 0 ? (b.width() - designWidth_) / 2 : 0;
    auto keepToMiddle = [&](View& v) {
        if (auto it = designFrames_.find(&v); it != designFrames_.end())
            v.setFrame(it->second.offset(shift, 0));
    };
    for (auto const& v : subviews()) {
        Rect const f = v->frame();
        if (dynamic_cast<NavigationBar*>(v.get())) {
            v->setFrame(Rect{0, f.y(), b.width(), f.height()});
            for (auto const& inBar : v->subviews())
                keepToMiddle(*inBar);
        } else if (dynamic_cast<TableView*>(v.get())) {
            v->setFrame(Rect{0, f.y(), b.width(), std::max(0.f, b.height() - f.y())});
        } else {
            keepToMiddle(*v);
        }
    }
}
