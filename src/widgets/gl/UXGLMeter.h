#pragma once
// A segment meter: the lit part of the full meter image, whole segments,
// from the left when wider than high, else from the bottom. Fed every frame,
// so an unchanged value costs one comparison.

#include "widgets/gl/UXGLStrip.h"

class UXGLMeter : public UXGLControl, public UXGLStrip {
public:
    using Image = platform::ui::Image;
    using UXGLControl::UXGLControl;

    // Limited to 0..1. A segment of zero size lights nothing.
    void setValue(float v) override;
    void awakeFromNib() override;
    void sceneLoad() override;
    void sceneRender() override;
};
