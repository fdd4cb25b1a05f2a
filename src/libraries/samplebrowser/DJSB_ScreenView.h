#pragma once
// The root view of each browser screen: its bars and its list follow its
// width and the list its height (the panel is as wide as the window in
// either orientation); the other views, its own and those in its bars, keep
// their places relative to the middle as the layout file put them.

#include "platform/ui/View.h"

#include <map>

class DJSB_ScreenView : public platform::ui::View {
public:
    using View::View;
    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    float designWidth_ = 0;
    std::map<platform::ui::View const*, platform::ui::Rect> designFrames_;
};
