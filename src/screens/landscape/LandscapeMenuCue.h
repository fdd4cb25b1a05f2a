#pragma once
// The four cue points of a deck: a touch stores an empty cue or jumps to a
// set one; in delete mode it clears the cue, and the mode ends by itself
// once no cue is left.

#include "screens/utils/ETViewController.h"

#include <array>
#include <memory>

class UXButton;
class UXSwitch;

namespace platform::ui {
class Control;
}

class LandscapeMenuCue : public ETViewController {
public:
    LandscapeMenuCue() : ETViewController("LandscapeMenuCue") {}
    ~LandscapeMenuCue() override;

    // cueSelect0..cueSelect3; the layout gives button i the tag i.
    std::shared_ptr<UXButton> const& cueSelect(int i) const { return cueSelect_.at(std::size_t(i)); }
    void setCueSelect(int i, std::shared_ptr<UXButton> b) { cueSelect_.at(std::size_t(i)) = std::move(b); }
    template <int I>
    void setCueSelectAt(std::shared_ptr<UXButton> b) {
        setCueSelect(I, std::move(b));
    }
    // The delete mode.
    std::shared_ptr<UXSwitch> const& cueSet() const { return cueSet_; }
    void setCueSet(std::shared_ptr<UXSwitch> s) { cueSet_ = std::move(s); }

    void viewDidLoad() override;
    void cueSelected(platform::ui::Control& sender);
    void refreshCuesStatus();
    void onCueSet() {}
    void releaseOutlets();

private:
    std::array<std::shared_ptr<UXButton>, 4> cueSelect_;
    std::shared_ptr<UXSwitch> cueSet_;
};
