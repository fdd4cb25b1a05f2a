#include "libraries/samplebrowser/DJSB_ScreenView.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

void DJSB_ScreenView::layoutSubviews() {
    Rect const b = bounds();
    for (auto const& v : subviews()) {
        Rect f = v->frame();
        if (dynamic_cast<NavigationBar*>(v.get()))
            v->setFrame(Rect{0, f.y(), b.width(), f.height()});
        else if (dynamic_cast<TableView*>(v.get()))
            v->setFrame(Rect{0, f.y(), b.width(), std::max(0.f, b.height() - f.y())});
    }
}
