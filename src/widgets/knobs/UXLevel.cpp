/*
 * Shows a level by resizing a clipping window over a film strip, one frame length more for each
 * whole position. Loading picks the direction and frame length from the sample and film sizes;
 * touches use the same length to turn points into positions. Set values and touches meet in
 * updateValueAndForwardActionAndForce, which limits the position, moves the views and decides on
 * the event. The bar variant overrides the displacement to slide a window of one frame instead.
 */
#include "widgets/knobs/UXLevel.h"

#include "platform/ui/Image.h"
#include "widgets/knobs/FilmMath.h"
#include "widgets/knobs/FilmViews.h"

#include <cmath>
#include <cstdlib>

using namespace platform::ui;
using ux_film::limit;

float UXLevel::value() const {
    if (prefersIntegerControlValues_)
        return currentValue_;
    return ux_film::ratioOr0(currentValue_, lastPosition());
}

void UXLevel::setValue(float v) {
    float p = prefersIntegerControlValues_ ? std::trunc(v) : v * lastPosition();
    updateValueAndForwardActionAndForce(p, false, false);
}

void UXLevel::updateValueAndForwardActionAndForce(float position, bool forward, bool force) {
    // Without a film the last position is -1, and the limit then gives 0.
    position = limit(position, 0, lastPosition());
    if (position != currentValue_) {
        currentValue_ = position;
        displaceFilmForCurrentValue();
        if (forward)
            sendActionsForControlEvents(ControlEvent::ValueChanged);
    } else if (force && forward) {
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void UXLevel::displaceFilmForCurrentValue() {
    if (!theStripImage_ || !stripViewClipper_)
        return;
    float c = std::trunc(currentValue_);
    Rect s = theStripImage_->frame();
    theStripImage_->setFrame({{s.x(), 0}, s.size});
    Rect f = stripViewClipper_->frame();
    // Position 0 still shows one frame. With 10 frames of 20 points, position 2.7 shows 60 points;
    // a bottom level puts the window's top at 140, so its lower edge stays at 200.
    float shown = (c + 1) * float(oneHeight_);
    if (isRight_)
        stripViewClipper_->setFrame({0, f.y(), shown, f.height()});
    else
        stripViewClipper_->setFrame({f.x(), float(oneHeight_) * (float(filmCount_) - c - 1), f.width(), shown});
}

void UXLevel::awakeFromNib() {
    UXButton::awakeFromNib();
    auto sample = imageForState(ControlState::Normal);
    auto strip = imageForState(ControlState::Highlighted);
    Size one = sample ? sample->size() : Size{};
    Size all = strip ? strip->size() : Size{};
    // Equal heights mean the film extends sideways: a 20 x 100 sample with a 200 x 100 film gives
    // a right level of 10 frames. With both images absent the ratio is 0 and no film is added.
    isRight_ = all.height == one.height;
    ratio_ = isRight_ ? one.width : one.height;
    if (strip && strip != sample && int(ratio_) > 0) {
        // Despite its name this is the frame length along the axis, so a right level keeps a width
        // here.
        oneHeight_ = int(ratio_);
        filmCount_ = int(isRight_ ? all.width : all.height) / oneHeight_;
        auto film = ux_film::addFilm(*this, strip, one);
        theStripImage_ = film.strip;
        stripViewClipper_ = film.clipper;
    }
    setImage(nullptr, ControlState::Normal);
    setImage(nullptr, ControlState::Highlighted);
    displaceFilmForCurrentValue();
}

void UXLevel::touchesBegan(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    Point p = touches.front()->locationInView(this);
    firstTouchWhere_ = p;
    // Distance is measured from the low end, the left edge or the bottom. At 20 points a frame, 50
    // points give position 2.
    float d = isRight_ ? p.x : bounds().height() - p.y;
    updateValueAndForwardActionAndForce(ratio_ > 0 ? std::trunc(d / ratio_) : 0, true, true);
    // Read after the update, so a drag starts from the limited position.
    firstTouchValue_ = int(currentValue_);
}

void UXLevel::touchesMoved(Touches const& touches, Event const&) {
    if (!takesTouches(touches) || !(ratio_ > 0))
        return;
    Point p = touches.front()->locationInView(this);
    Point s = firstTouchWhere_;
    // 100 points away from the axis halve the drag.
    double position;
    // With 20 points a frame, dragging 40 right from position 2 gives 4, but 3 when the finger is
    // also 100 points off the axis.
    if (isRight_)
        position = firstTouchValue_ + double(p.x - s.x) / (ratio_ * (1 + int(std::fabs(s.y - p.y)) * 0.01));
    else
        position = firstTouchValue_ - double(p.y - s.y) / (ratio_ * (1 + int(std::fabs(s.x - p.x)) * 0.01));
    updateValueAndForwardActionAndForce(float(position), true, false);
}

void UXLevel::touchesEnded(Touches const&, Event const&) {}
void UXLevel::touchesCancelled(Touches const&, Event const&) {}

// ---- UXBarLevel -----------------------------------------------------------------

void UXBarLevel::displaceFilmForCurrentValue() {
    auto const& strip = theStripImage();
    auto const& clipper = stripViewClipper();
    if (!strip || !clipper)
        return;
    float p = currentValue(), one = float(oneHeight());
    Rect f = clipper->frame();
    if (isRight()) {
        Rect s = strip->frame();
        // The strip moves back by as much as the window moves forward, so the film stands still in
        // the control while the window slides over it. Fractions are kept, so it glides between
        // frames.
        strip->setFrame({{-one * p, s.y()}, s.size});
        clipper->setFrame({one * p, f.y(), one, f.height()});
    } else {
        // Position 0 is the lowest place: with 10 frames of 20 points the window's top is at 180.
        clipper->setFrame({f.x(), one * (float(filmCount()) - 1 - p), f.width(), one});
    }
}
