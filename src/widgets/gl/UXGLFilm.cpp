/*
 * Maps a value to one cell of a film strip and draws that cell over the control's bounds. Waking
 * reads the cell and strip sizes, from which the grid is derived; scene load makes the texture and
 * picks the first cell. The knob adds a vertical drag that stores the value and picks the cell
 * again.
 */
#include "widgets/gl/UXGLFilm.h"

#include "widgets/gl/UXGLView.h"

#include <cmath>

using namespace platform::ui;

void UXGLFilm::setValue(float v) {
    if (v == value())
        return;
    setCurrentValue(v);
    updateRenderArea();
}

int UXGLFilm::columns() const { return firstSize_.width > 0 ? int(fullSize_.width / firstSize_.width) : 0; }
int UXGLFilm::rows() const { return firstSize_.height > 0 ? int(fullSize_.height / firstSize_.height) : 0; }

void UXGLFilm::updateRenderArea() {
    // Without cells last is -1, and the empty rectangle stops sceneRender.
    int cols = columns(), last = cols * rows() - 1;
    if (last < 0) {
        mappingRect_ = {};
        return;
    }
    // In a grid of 4 by 8, last is 31: value 0.5 gives 15.5, rounded to 16, which is column 0 of
    // row 4.
    double index = std::round(double(value()) * last);
    // Catches NaN as well as negatives; the limits come before the cast because an out-of-range
    // double has no defined int value.
    if (!(index >= 0))
        index = 0;
    if (index > last)
        index = last;
    int i = int(index);
    float fw = firstSize_.width, fh = firstSize_.height;
    mappingRect_ = {float(i % cols) * fw, float(i / cols) * fh, fw, fh};
}

void UXGLFilm::awakeFromNib() {
    UXGLControl::awakeFromNib();
    auto images = takeStateImages();
    // The normal image is a single cell and the highlighted one the whole strip, which becomes the
    // texture.
    firstSize_ = sizeOf(images.normal);
    fullSize_ = sizeOf(images.highlighted);
    originalNormalImage_ = std::move(images.highlighted);
}

void UXGLFilm::sceneLoad() {
    loadStrip(*this);
    updateRenderArea();
}

void UXGLFilm::sceneRender() {
    if (!normalTexture_ || mappingRect_.isEmpty())
        return;
    UXGLTint tint(1, 1, 1, alpha());
    normalTexture_->drawRectTextureRect(bounds(), mappingRect_);
}

void UXGLKnob::awakeFromNib() {
    UXGLFilm::awakeFromNib();
    // Needs the sizes read just above: 32 frames make 64 points for the way from 0 to 1.
    mouseToControlRatio_ = float(2 * columns() * rows());
}

void UXGLKnob::touchesBegan(Touches const& touches, Event const&) {
    if (!isEnabled() || touches.empty())
        return;
    if (doubleTapSetsValueApply(*touches.front()))
        return;
    firstTouchWhere_ = anyTouchPoint(touches);
    firstTouchValue_ = value();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXGLKnob::touchesMoved(Touches const& touches, Event const&) {
    if (!isEnabled() || touches.empty() || mouseToControlRatio_ <= 0)
        return;
    Point p = anyTouchPoint(touches);
    float v = unitValue(firstTouchValue_ - (p.y - firstTouchWhere_.y) / mouseToControlRatio_);
    if (v == value())
        return;
    setCurrentValue(v);
    updateRenderArea();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}
