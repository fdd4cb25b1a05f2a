#pragma once
// The root view of each browser screen: its bar and its list follow its
// size (the panel is as wide as the window in either orientation); other
// views keep their place.

#include "platform/ui/View.h"

class DJSB_ScreenView : public platform::ui::View {
public:
    using View::View;
    void layoutSubviews() override;
};
