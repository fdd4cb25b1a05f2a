/*
 * Turns a value into a rectangle of whole lit segments and draws just that part of the fully lit
 * image. Unlike the film, the normal image is the whole and the highlighted one a single segment.
 */
#include "widgets/gl/UXGLMeter.h"

#include "widgets/gl/UXGLView.h"

#include <cmath>

using namespace platform::ui;

void UXGLMeter::setValue(float v) {
    v = unitValue(v);
    if (v == value())
        return;
    setCurrentValue(v);
    Rect f = frame();
    float w = f.width(), h = f.height();
    bool horizontal = w > h;
    float segment = horizontal ? firstSize_.width : firstSize_.height;
    if (!(segment > 0)) {
        mappingRect_ = {};
        return;
    }
    float segments = std::floor((horizontal ? fullSize_.width : fullSize_.height) / segment);
    // A 200-point image with 10-point segments has 20: value 0.33 gives 6.6, rounded to 7, so 70
    // points are lit.
    float lit = segment * std::round(v * segments);
    mappingRect_ = horizontal ? Rect{0, 0, lit, h} : Rect{0, h - lit, w, lit};
}

void UXGLMeter::awakeFromNib() {
    UXGLControl::awakeFromNib();
    auto images = takeStateImages();
    fullSize_ = sizeOf(images.normal);
    firstSize_ = sizeOf(images.highlighted);
    originalNormalImage_ = std::move(images.normal);
}

void UXGLMeter::sceneLoad() { loadStrip(*this); }

void UXGLMeter::sceneRender() {
    // One rectangle serves as target and source, so the image isn't scaled.
    if (normalTexture_ && !mappingRect_.isEmpty())
        normalTexture_->drawRectTextureRect(mappingRect_, mappingRect_);
}
