#pragma once
// A fader: the knob image moved along the control's long side, value 0 at
// the left or the bottom. The drag is relative to where it began, slowed
// with precision on the farther the finger is off the axis. A fader whose
// knob leaves no travel draws nothing and ignores drags.

#include "widgets/gl/UXGLControl.h"

class UXGLFader : public UXGLControl {
public:
    using Rect = platform::ui::Rect;
    using Size = platform::ui::Size;
    using UXGLControl::UXGLControl;

    // Limited to 0..1.
    void setValue(float v) override;
    void updateForRender();

    void awakeFromNib() override;
    void sceneLoad() override;
    void sceneRender() override;

    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;

    bool enablePrecisionByDistance() const { return enablePrecisionByDistance_; }
    void setEnablePrecisionByDistance(bool on) { enablePrecisionByDistance_ = on; }
    std::shared_ptr<Image> const& originalImage() const { return originalImage_; }
    void setOriginalImage(std::shared_ptr<Image> i) { originalImage_ = std::move(i); }
    Point firstTouchWhere() const { return firstTouchWhere_; }
    void setFirstTouchWhere(Point p) { firstTouchWhere_ = p; }
    float firstTouchValue() const { return firstTouchValue_; }
    void setFirstTouchValue(float v) { firstTouchValue_ = v; }
    Rect renderWhere() const { return renderWhere_; }
    void setRenderWhere(Rect r) { renderWhere_ = r; }
    std::shared_ptr<UXGLTexture> const& knobTexture() const { return knobTexture_; }
    void setKnobTexture(std::shared_ptr<UXGLTexture> t) { knobTexture_ = std::move(t); }
    Size originalSize() const { return originalSize_; }
    void setOriginalSize(Size s) { originalSize_ = s; }

private:
    bool horizontal() const { return frame().width() > frame().height(); }
    // Points of the knob's way from 0 to 1.
    float travel() const;

    std::shared_ptr<Image> originalImage_;
    Point firstTouchWhere_;
    float firstTouchValue_ = 0;
    Rect renderWhere_;
    std::shared_ptr<UXGLTexture> knobTexture_;
    Size originalSize_;
    bool enablePrecisionByDistance_ = false;
};
