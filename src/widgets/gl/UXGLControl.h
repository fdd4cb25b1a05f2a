#pragma once
// A button whose look the GL view draws. Its images come from the layout
// file's button states and are taken off the button when the file is loaded,
// so the view layer draws nothing for them. Values are floats, 0..1 by
// convention; setValue never sends an event. A double tap inside the 129 x
// 129-point square around the last tap sets a preset value, the next one
// restores the value before.

#include "widgets/buttons/UXDoubleTap.h"
#include "platform/ui/Button.h"
#include "widgets/gl/UXGLScene.h"
#include "widgets/gl/UXGLTexture.h"

#include <memory>

class UXGLControl : public platform::ui::Button, public UXGLSceneElement {
public:
    using Image = platform::ui::Image;
    using Point = platform::ui::Point;
    using Touch = platform::ui::Touch;
    using Touches = platform::ui::Touches;
    using Event = platform::ui::Event;

    using Button::Button;

    float value() const { return currentValue_; }
    virtual void setValue(float v) { currentValue_ = v; }
    float currentValue() const { return currentValue_; }
    void setCurrentValue(float v) { currentValue_ = v; }

    // Turns double tap on, with v as both the preset and the value before.
    void setDoubleTapSetsValue(float v) { doubleTap_.setValue(v); }
    bool doubleTapDontTriggerLatest() const { return doubleTap_.dontTriggerLatest(); }
    void setDoubleTapDontTriggerLatest(bool on) { doubleTap_.setDontTriggerLatest(on); }
    std::shared_ptr<NXTargetAction> const& actionWhenDoubleClickedToReset() const { return doubleTap_.resetAction(); }
    void setActionWhenDoubleClickedToReset(std::shared_ptr<NXTargetAction> a) {
        doubleTap_.setResetAction(std::move(a));
    }
    // True when t was a double tap and was handled.
    bool doubleTapSetsValueApply(Touch const& t) { return doubleTap_.apply(*this, t); }

    std::shared_ptr<UXGLView> uxglView() const { return uxglView_.lock(); }
    void setUxglView(std::shared_ptr<UXGLView> const& view) override { uxglView_ = view; }
    void sceneLoad() override {}
    void sceneRender() override {}

    // The normal and highlighted images as the button shows them, then
    // taken off the button.
    struct StateImages {
        std::shared_ptr<Image> normal, highlighted;
    };
    StateImages takeStateImages();

    // Keeps no backing unless the button still has something of its own to draw.
    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;

    // Where any one of the touches is, in this control's coordinates.
    Point anyTouchPoint(Touches const& touches) const;

protected:
    // Limited to 0..1; NaN gives 0.
    static float unitValue(float v) { return v > 1 ? 1.f : (v >= 0 ? v : 0.f); }

private:
    UXDoubleTap doubleTap_;
    float currentValue_ = 0;
    std::weak_ptr<UXGLView> uxglView_;
};

// The current colour for a control's own drawing, back to opaque white after.
class UXGLTint {
public:
    UXGLTint(float r, float g, float b, float a);
    ~UXGLTint();
    UXGLTint(UXGLTint const&) = delete;
    UXGLTint& operator=(UXGLTint const&) = delete;
    // Disabled faces and knobs are drawn at 60 % brightness.
    static constexpr float kDisabled = 0.6f;

private:
    bool changed_;
};
