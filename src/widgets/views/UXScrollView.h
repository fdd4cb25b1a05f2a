#pragma once
// A scroll view whose content size, once its layout file is loaded, is the
// frame size of its first child.

#include "platform/ui/ScrollView.h"

class UXScrollView : public platform::ui::ScrollView {
public:
    using ScrollView::ScrollView;
    // Layout files can make it by its name once this has run.
    static void registerLayoutClass();
    void awakeFromNib() override;
};
