/*
 * Declares a button whose value is the index of its position, with storage for three titles and
 * three images side by side. Two flags decide how they are used: usesImages_ picks the set,
 * isTwoSwitch_ the number of positions. The setters write these fields and leave the button as it
 * is, so a change shows when an update method next runs.
 */
#pragma once
// A switch of two or three positions, each with its own face (an image or a
// title) put on the normal state at touch-up. Main thread only.

#include "widgets/buttons/UXButton.h"

#include <string>

// Touch-down and touch-up share the work: the first moves the value, the second reads it back to
// choose the face.
class UXTriSwitch : public UXButton {
public:
    using UXButton::UXButton;

    // These configure the button; none changes the face until the next touch-up.
    void initSwitchImagesSecondImage(std::shared_ptr<platform::ui::Image> one,
                                     std::shared_ptr<platform::ui::Image> two);
    void initSwitchTitlesSecondTitle(std::string one, std::string two);
    void initSwitchImagesSecondImageThirdImage(std::shared_ptr<platform::ui::Image> one,
                                               std::shared_ptr<platform::ui::Image> two,
                                               std::shared_ptr<platform::ui::Image> three);
    void initSwitchTitlesSecondTitleThirdTitle(std::string one, std::string two, std::string three);
    // Both update methods read value() and put its face on at once. Calling the one that fits
    // isTwoSwitch() shows the first face without waiting for a tap.
    void updateTwoSwitch();
    void updateTriSwitch();

    std::string const& titleOne() const { return titleOne_; }
    void setTitleOne(std::string t) { titleOne_ = std::move(t); }
    std::string const& titleTwo() const { return titleTwo_; }
    void setTitleTwo(std::string t) { titleTwo_ = std::move(t); }
    std::string const& titleThree() const { return titleThree_; }
    void setTitleThree(std::string t) { titleThree_ = std::move(t); }
    std::shared_ptr<platform::ui::Image> const& imageOne() const { return imageOne_; }
    // Storing an image does not switch the button over to images; usesImages() decides that.
    void setImageOne(std::shared_ptr<platform::ui::Image> i) { imageOne_ = std::move(i); }
    std::shared_ptr<platform::ui::Image> const& imageTwo() const { return imageTwo_; }
    void setImageTwo(std::shared_ptr<platform::ui::Image> i) { imageTwo_ = std::move(i); }
    std::shared_ptr<platform::ui::Image> const& imageThree() const { return imageThree_; }
    void setImageThree(std::shared_ptr<platform::ui::Image> i) { imageThree_ = std::move(i); }
    bool usesImages() const { return usesImages_; }
    // Titles and images are both kept, so turning this on or off loses neither set.
    void setUsesImages(bool on) { usesImages_ = on; }
    bool isTwoSwitch() const { return isTwoSwitch_; }
    // Sets where a tap wraps round: after position 1 when on, after position 2 when off.
    void setIsTwoSwitch(bool on) { isTwoSwitch_ = on; }

    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

private:
    // face 0, 1 or 2.
    void showFace(int face);
    std::string titleOne_, titleTwo_, titleThree_;
    std::shared_ptr<platform::ui::Image> imageOne_, imageTwo_, imageThree_;
    bool usesImages_ = false;
    bool isTwoSwitch_ = false;
};
