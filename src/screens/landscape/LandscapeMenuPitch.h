/*
 * Declares the menu that drives one deck's pitch and tempo, and the button type that reports a
 * cancelled touch. The layout fills the outlets through the setters, and viewDidLoad then attaches
 * handlers to whatever is present. An outlet set after that gets no handler, so the order matters.
 * Outlets are shared pointers that may be empty, and the methods check those they use.
 */
#pragma once
// The pitch slider of a deck (bottom -1, top +1 of its pitch range; a double
// tap resets the range every time) and the tempo tools: bend while held,
// double or halve the tempo, tap tempo.

#include "screens/utils/ETViewController.h"

#include <memory>

#include "widgets/buttons/UXButton.h"

// Declarations are enough for types held by shared or weak pointers. UXButton is included in full
// because a class below derives from it.
class LandscapeTrack;
class UXBarLevel;
class UXLevelCursorVerticalBottom;

namespace platform::ui {
class Label;
class View;
}  // namespace platform::ui

// The bend buttons: a cancelled touch reaches their targets as TouchCancel,
// so that a bend never outlives the finger that started it.
class LandscapeBendButton : public UXButton {
public:
    using UXButton::UXButton;
    // Runs the UXButton handling first and then calls Button's version directly, the step that
    // sends TouchCancel. The menu listens for that event to end a bend.
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
};

class LandscapeMenuPitch : public ETViewController {
public:
    using ViewPtr = std::shared_ptr<platform::ui::View>;
    using ButtonPtr = std::shared_ptr<UXButton>;
    using LabelPtr = std::shared_ptr<platform::ui::Label>;

    LandscapeMenuPitch() : ETViewController("LandscapeMenuPitch") {}
    ~LandscapeMenuPitch() override;

    std::shared_ptr<UXLevelCursorVerticalBottom> const& pitchKnob() const { return pitchKnob_; }
    // Call before viewDidLoad: that is where the knob gets its double-tap value, its handlers and
    // its precision setting.
    void setPitchKnob(std::shared_ptr<UXLevelCursorVerticalBottom> k) { pitchKnob_ = std::move(k); }
    std::shared_ptr<UXBarLevel> const& level() const { return level_; }
    void setLevel(std::shared_ptr<UXBarLevel> l) { level_ = std::move(l); }
    ViewPtr const& adjustSubView() const { return adjustSubView_; }
    ViewPtr const& nonAdjustSubView() const { return nonAdjustSubView_; }
    // viewDidLoad hides this view, gives it the other view's frame and adds it to the menu's own
    // view.
    void setAdjustSubView(ViewPtr v) { adjustSubView_ = std::move(v); }
    void setNonAdjustSubView(ViewPtr v) { nonAdjustSubView_ = std::move(v); }
    ButtonPtr const& adjustButtonOpener() const { return adjustButtonOpener_; }
    ButtonPtr const& adjustButtonCloser() const { return adjustButtonCloser_; }
    ButtonPtr const& adjustButtonInc() const { return adjustButtonInc_; }
    ButtonPtr const& adjustButtonDec() const { return adjustButtonDec_; }
    ButtonPtr const& adjustButtonMul2() const { return adjustButtonMul2_; }
    ButtonPtr const& adjustButtonDiv2() const { return adjustButtonDiv2_; }
    ButtonPtr const& adjustButtonTap() const { return adjustButtonTap_; }
    void setAdjustButtonOpener(ButtonPtr b) { adjustButtonOpener_ = std::move(b); }
    void setAdjustButtonCloser(ButtonPtr b) { adjustButtonCloser_ = std::move(b); }
    void setAdjustButtonInc(ButtonPtr b) { adjustButtonInc_ = std::move(b); }
    void setAdjustButtonDec(ButtonPtr b) { adjustButtonDec_ = std::move(b); }
    void setAdjustButtonMul2(ButtonPtr b) { adjustButtonMul2_ = std::move(b); }
    void setAdjustButtonDiv2(ButtonPtr b) { adjustButtonDiv2_ = std::move(b); }
    void setAdjustButtonTap(ButtonPtr b) { adjustButtonTap_ = std::move(b); }
    LabelPtr const& adjustButtonTapLabel1() const { return adjustButtonTapLabel1_; }
    LabelPtr const& adjustButtonTapLabel2() const { return adjustButtonTapLabel2_; }
    LabelPtr const& bpmLabel() const { return bpmLabel_; }
    void setAdjustButtonTapLabel1(LabelPtr l) { adjustButtonTapLabel1_ = std::move(l); }
    void setAdjustButtonTapLabel2(LabelPtr l) { adjustButtonTapLabel2_ = std::move(l); }
    void setBpmLabel(LabelPtr l) { bpmLabel_ = std::move(l); }
    // Gives an empty pointer once the track is gone, so callers must check it, as onCursorChanged
    // does.
    std::shared_ptr<LandscapeTrack> lanscapeTrack() const { return lanscapeTrack_.lock(); }
    void setLanscapeTrack(std::shared_ptr<LandscapeTrack> const& t) { lanscapeTrack_ = t; }

    void viewDidLoad() override;
    // Deck to slider. Call it when the deck's pitch has changed by other means than this slider;
    // it does nothing without a knob or a deck.
    void updatePitchKnob();
    // Slider to deck, and then the track's pitch label if a track is set.
    void onCursorChanged();
    void pitchWasReset();
    void onAdjustButtonIncStart();
    // Must follow each start, however the touch ends, or the bend amount stays set in the deck.
    void onAdjustButtonIncStop();
    void onAdjustButtonDecStart();
    void onAdjustButtonDecStop();
    void onAdjustButtonMul2();
    void onAdjustButtonDiv2();
    void onAdjustButtonTap();
    // Swaps the tempo tools and the normal view; it does nothing without the tools' view.
    void onAdjustSubviewToggle();
    // Also run by the destructor. A second call is harmless, since resetting an empty pointer does
    // nothing.
    void releaseOutlets();

private:
    std::shared_ptr<UXLevelCursorVerticalBottom> pitchKnob_;
    std::shared_ptr<UXBarLevel> level_;
    ViewPtr adjustSubView_, nonAdjustSubView_;
    ButtonPtr adjustButtonOpener_, adjustButtonCloser_, adjustButtonInc_, adjustButtonDec_, adjustButtonMul2_,
        adjustButtonDiv2_, adjustButtonTap_;
    // bpmLabel_ is shown and hidden together with nonAdjustSubView_, and adjustButtonTapLabel2_
    // gets the tempo after each tap.
    LabelPtr adjustButtonTapLabel1_, adjustButtonTapLabel2_, bpmLabel_;
    // Weak, so the menu doesn't keep the track alive.
    std::weak_ptr<LandscapeTrack> lanscapeTrack_;
};
