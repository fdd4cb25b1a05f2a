#pragma once
// Level bars drawn from a strip of steps: UXLevel reveals steps 0..c from
// the left (or the bottom) by resizing a clipping view over the strip;
// UXBarLevel slides a one-step window along it. The position is in steps;
// value() reports 0..1 or a step index. A tap jumps to the step under the
// finger; dragging away from the bar's axis slows the drag. Main thread only.

#include "widgets/buttons/UXButton.h"

#include "platform/ui/ImageView.h"

class UXLevel : public UXButton {
public:
    using UXButton::UXButton;

    float value() const override;
    void setValue(float v) override;
    // position limited to the steps; ValueChanged when it moved and forward
    // is on, or when it did not and both are on.
    void updateValueAndForwardActionAndForce(float position, bool forward, bool force);
    virtual void displaceFilmForCurrentValue();

    float currentValue() const { return currentValue_; }
    int filmCount() const { return filmCount_; }
    int oneHeight() const { return oneHeight_; }
    float ratio() const { return ratio_; }
    bool isRight() const { return isRight_; }
    std::shared_ptr<platform::ui::ImageView> const& theStripImage() const { return theStripImage_; }
    void setTheStripImage(std::shared_ptr<platform::ui::ImageView> v) { theStripImage_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& stripViewClipper() const { return stripViewClipper_; }
    void setStripViewClipper(std::shared_ptr<platform::ui::View> v) { stripViewClipper_ = std::move(v); }
    bool prefersIntegerControlValues() const { return prefersIntegerControlValues_; }
    void setPrefersIntegerControlValues(bool on) { prefersIntegerControlValues_ = on; }

    void awakeFromNib() override;
    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

protected:
    float lastPosition() const { return float(filmCount_ - 1); }

private:
    float currentValue_ = 0;
    float ratio_ = 0;
    platform::ui::Point firstTouchWhere_;
    int firstTouchValue_ = 0;
    bool isRight_ = false;
    int filmCount_ = 0;
    int oneHeight_ = 0;
    std::shared_ptr<platform::ui::ImageView> theStripImage_;
    std::shared_ptr<platform::ui::View> stripViewClipper_;
    bool prefersIntegerControlValues_ = false;
};

class UXBarLevel : public UXLevel {
public:
    using UXLevel::UXLevel;
    void displaceFilmForCurrentValue() override;
};
