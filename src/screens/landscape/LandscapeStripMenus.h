/*
 * Three controllers that keep controls for their owner to fill and read. The equaliser and song
 * menus are plain holders; the chooser also wires its buttons on load and reports touches through
 * two replaceable actions. It doesn't change the mode itself, so whoever sets the actions must do
 * that.
 */
#pragma once
// The plain strip menus of a landscape deck track: the three kill-EQ knobs,
// the loaded song's artwork and text, and the chooser of the eight modes.
// The track wires and fills them.

#include "screens/utils/ETViewController.h"

#include <array>
#include <memory>

class NXTargetAction;
class UXKnob;
class UXRadioSingle;

namespace platform::ui {
class Control;
class ImageView;
class Label;
}  // namespace platform::ui

class LandscapeMenuEq : public ETViewController {
public:
    LandscapeMenuEq() : ETViewController("LandscapeMenuEq") {}
    ~LandscapeMenuEq() override;

    // Null until the layout has supplied the knob, so callers check before reading a value.
    std::shared_ptr<UXKnob> const& eqLow() const { return eqLow_; }
    std::shared_ptr<UXKnob> const& eqMid() const { return eqMid_; }
    std::shared_ptr<UXKnob> const& eqHigh() const { return eqHigh_; }
    void setEqLow(std::shared_ptr<UXKnob> k) { eqLow_ = std::move(k); }
    void setEqMid(std::shared_ptr<UXKnob> k) { eqMid_ = std::move(k); }
    void setEqHigh(std::shared_ptr<UXKnob> k) { eqHigh_ = std::move(k); }
    // Public, so an owner can drop the knobs before the menu itself goes; a second call, as from
    // the destructor, finds null pointers and does nothing.
    void releaseOutlets();

private:
    std::shared_ptr<UXKnob> eqLow_, eqMid_, eqHigh_;
};

class LandscapeMenuInfo : public ETViewController {
public:
    LandscapeMenuInfo() : ETViewController("LandscapeMenuInfo") {}
    ~LandscapeMenuInfo() override;

    std::shared_ptr<platform::ui::ImageView> const& infoAlbumArt() const { return infoAlbumArt_; }
    std::shared_ptr<platform::ui::Label> const& infoAlbumText() const { return infoAlbumText_; }
    void setInfoAlbumArt(std::shared_ptr<platform::ui::ImageView> v) { infoAlbumArt_ = std::move(v); }
    void setInfoAlbumText(std::shared_ptr<platform::ui::Label> v) { infoAlbumText_ = std::move(v); }
    void releaseOutlets();

private:
    std::shared_ptr<platform::ui::ImageView> infoAlbumArt_;
    std::shared_ptr<platform::ui::Label> infoAlbumText_;
};

class LandscapeMenuChooser : public ETViewController {
public:
    LandscapeMenuChooser() : ETViewController("LandscapeMenuChooser") {}
    ~LandscapeMenuChooser() override;

    // button0..button7; each one's tag is the mode it selects.
    std::shared_ptr<UXRadioSingle> const& button(int i) const { return buttons_.at(std::size_t(i)); }
    // The index is checked by at(): 0 to 7 are accepted and 8 throws std::out_of_range. A negative
    // index throws too, since -1 becomes a huge size_t.
    void setButton(int i, std::shared_ptr<UXRadioSingle> b) { buttons_.at(std::size_t(i)) = std::move(b); }
    template <int I>
    void setButtonAt(std::shared_ptr<UXRadioSingle> b) {
        // With the index in the template argument, each button gets a setter of one parameter, the
        // same shape as the other outlet setters. The range check still happens when it runs, not
        // when it compiles.
        setButton(I, std::move(b));
    }
    std::shared_ptr<NXTargetAction> const& touchedAction() const { return touchedAction_; }
    // Runs on TouchUpInside, while touchedAction runs on ValueChanged, so the two can come from
    // one tap.
    std::shared_ptr<NXTargetAction> const& touchUpAction() const { return touchUpAction_; }
    void setTouchedAction(std::shared_ptr<NXTargetAction> a) { touchedAction_ = std::move(a); }
    void setTouchUpAction(std::shared_ptr<NXTargetAction> a) { touchUpAction_ = std::move(a); }
    // The track shows this light while the deck's loopIndex is not 0.
    std::shared_ptr<platform::ui::Label> const& loopActiveLight() const { return loopActiveLight_; }
    // Shown by the track when the effect is both enabled and latched.
    std::shared_ptr<platform::ui::Label> const& fxActiveLight() const { return fxActiveLight_; }
    void setLoopActiveLight(std::shared_ptr<platform::ui::Label> l) { loopActiveLight_ = std::move(l); }
    void setFxActiveLight(std::shared_ptr<platform::ui::Label> l) { fxActiveLight_ = std::move(l); }

    void viewDidLoad() override;
    void onTouched();
    void onTouchUp();
    void releaseOutlets();

private:
    std::array<std::shared_ptr<UXRadioSingle>, 8> buttons_;
    std::shared_ptr<NXTargetAction> touchedAction_, touchUpAction_;
    std::shared_ptr<platform::ui::Label> loopActiveLight_, fxActiveLight_;
};
