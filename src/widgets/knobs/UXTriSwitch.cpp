/*
 * Steps through two or three positions, one per tap. The position is the button's own value,
 * advanced at touch-down; the matching face is put on at touch-up, through updateTwoSwitch() or
 * updateTriSwitch() and then showFace(). The init methods just store faces and flags for that
 * later step.
 */
#include "widgets/knobs/UXTriSwitch.h"

using namespace platform::ui;

void UXTriSwitch::initSwitchImagesSecondImage(std::shared_ptr<Image> one, std::shared_ptr<Image> two) {
    imageOne_ = std::move(one);
    imageTwo_ = std::move(two);
    usesImages_ = true;
    isTwoSwitch_ = true;
}

void UXTriSwitch::initSwitchTitlesSecondTitle(std::string one, std::string two) {
    titleOne_ = std::move(one);
    titleTwo_ = std::move(two);
    usesImages_ = false;
    isTwoSwitch_ = true;
}

void UXTriSwitch::initSwitchImagesSecondImageThirdImage(std::shared_ptr<Image> one, std::shared_ptr<Image> two,
                                                        std::shared_ptr<Image> three) {
    imageOne_ = std::move(one);
    imageTwo_ = std::move(two);
    imageThree_ = std::move(three);
    usesImages_ = true;
}

void UXTriSwitch::initSwitchTitlesSecondTitleThirdTitle(std::string one, std::string two, std::string three) {
    titleOne_ = std::move(one);
    titleTwo_ = std::move(two);
    titleThree_ = std::move(three);
    usesImages_ = false;
}

void UXTriSwitch::showFace(int face) {
    // Any face other than 0 and 1 gives the third one.
    if (usesImages_)
        setImage(face == 0 ? imageOne_ : face == 1 ? imageTwo_ : imageThree_, ControlState::Normal);
    else
        setTitle(face == 0 ? titleOne_ : face == 1 ? titleTwo_ : titleThree_, ControlState::Normal);
}

// The value is cut to a whole number, and whatever is not 0 shows the second face.
void UXTriSwitch::updateTwoSwitch() { showFace(int(value()) == 0 ? 0 : 1); }

void UXTriSwitch::updateTriSwitch() {
    int i = int(value());
    showFace(i == 0 ? 0 : i == 1 ? 1 : 2);
}

void UXTriSwitch::touchesBegan(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    float last = isTwoSwitch_ ? 1 : 2;
    // With three positions the value runs 0, 1, 2 and back to 0; with two it runs 0, 1, 0. A value
    // beyond the last position also returns to 0.
    setValue(value() >= last ? 0 : value() + 1);
    beginOwnTouch();
}

void UXTriSwitch::touchesEnded(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    endOwnTouch();
    if (isTwoSwitch_)
        updateTwoSwitch();
    else
        updateTriSwitch();
}
