/*
 * Turns a position in frame units into the visible frame of a knob. Setting a value or dragging
 * limits the position, stores it and calls displaceFilmForCurrentValue, which moves the bound
 * strip or fetches an image from the mapped matrix. Binding a strip or setting a matrix supplies
 * the frame count, and until then every position is limited to 0. The trigger variant overrides
 * that displacement step to snap the stored position, so drags and set values both pass through
 * it.
 */
#include "widgets/knobs/UXKnob.h"

#include "platform/ui/Image.h"
#include "widgets/images/UXMappedImages.h"
#include "widgets/knobs/FilmMath.h"
#include "widgets/knobs/FilmViews.h"

#include <cmath>
#include <numbers>

using namespace platform::ui;
using ux_film::limit;
using ux_film::nearest;

float UXKnob::value() const {
    if (prefersIntegerControlValues_)
        return currentValue_;
    // With one frame or none the last position is 0 or less, and the divisions below would have no
    // meaning.
    if (filmCount_ < 2)
        return 0;
    // The logarithmic value runs from 0.01 at the first frame through 0.1 halfway to 1 at the
    // last.
    if (usesLogScale_)
        return std::pow(10.0f, 2 * currentValue_ / lastPosition()) / 100;
    return currentValue_ / lastPosition();
}

void UXKnob::setValue(float v) {
    // With 101 frames, 0.5 becomes position 50. No event is sent from here; only touches report
    // changes.
    float p = prefersIntegerControlValues_ ? v : v * lastPosition();
    p = limit(p, 0, lastPosition());
    if (p == currentValue_)
        return;
    currentValue_ = p;
    displaceFilmForCurrentValue();
}

void UXKnob::bindFilmStrips(std::shared_ptr<Image> const& strip) {
    bindFilmStripsWithSample(strip, imageForState(ControlState::Normal));
}

void UXKnob::bindFilmStripsWithSample(std::shared_ptr<Image> const& strip, std::shared_ptr<Image> const& sample) {
    // A bound knob ignores further strips until resetBoundFilmStrip is called.
    if (filmBoundDone_ || !strip || !sample || strip == sample)
        return;
    int w = int(sample->size().width), h = int(sample->size().height);
    if (w <= 0 || h <= 0)
        return;  // no frame to cut the strip into
    Size stripSize = strip->size();
    oneWidth_ = w;
    oneHeight_ = h;
    // A strip of 128 x 640 with a sample of 64 x 64 has 10 frames per column and 20 in all.
    framesPerColumn_ = int(stripSize.height / float(h));
    filmCount_ = int(float(framesPerColumn_) * (stripSize.width / float(w)));
    // A strip bound again replaces the earlier film, which would show beneath.
    if (clipper_)
        clipper_->removeFromSuperview();
    auto film = ux_film::addFilm(*this, strip, sample->size());
    theStripImage_ = film.strip;
    clipper_ = film.clipper;
    // The film now shows the knob, so the button's own pictures must not appear beneath it.
    setImage(nullptr, ControlState::Normal);
    setImage(nullptr, ControlState::Highlighted);
    filmBoundDone_ = true;
}

void UXKnob::displaceFilmForCurrentValue() {
    int i = int(nearest(currentValue_));
    // A live matrix takes precedence over a bound strip. Once its owner lets it go, the lock fails
    // and the strip is used.
    if (auto matrix = matrix_.lock()) {
        setImage(matrix->getImageIndex(i), ControlState::Normal);
        return;
    }
    if (framesPerColumn_ == 0 || !theStripImage_)
        return;
    int row, column;
    // With 20 frames, 10 to a column, frame 13 is row 3, column 1 in vertical order, and row 6,
    // column 1 in horizontal order.
    if (matrixIsVerticalThenHorizontal_) {
        row = i % framesPerColumn_;
        column = i / framesPerColumn_;
    } else {
        int perRow = filmCount_ / framesPerColumn_;
        if (perRow == 0)
            return;
        row = i / perRow;
        column = i % perRow;
    }
    Rect f = theStripImage_->frame();
    theStripImage_->setFrame({{-float(oneWidth_ * column), -float(oneHeight_ * row)}, f.size});
}

void UXKnob::useMappedImagesWithSampleAndMatrixWithVerticalFirst(std::string const& sample, std::string const& matrix,
                                                                 bool verticalFirst) {
    setUseMappedImagesMatrix(UXSharedMappedImages::sharedMappedImages().mappedFromSampleAndMatrixWithVerticalFirst(
        sample, matrix, verticalFirst));
}

void UXKnob::setUseMappedImagesMatrix(std::shared_ptr<UXMappedImagesMatrix> const& matrix) {
    // Held weakly, so the caller or the shared list must keep the matrix alive.
    matrix_ = matrix;
    if (!matrix)
        return;
    filmCount_ = matrix->imagesCount();
    oneHeight_ = int(matrix->sampleSize().height);
    oneWidth_ = int(matrix->sampleSize().width);
    filmBoundDone_ = true;
}

void UXKnob::clearBoundFilmStrip() {
    if (theStripImage_)
        theStripImage_->setImage(nullptr);
}

float UXKnob::gradAtCenter(Point p) const {
    Point c = bounds().center();
    // The vertical axis grows downwards, so a point straight above the centre gives -90, then 270,
    // and the result is -990.
    float a = std::atan2(p.y - c.y, p.x - c.x) * 180 / std::numbers::pi_v<float>;
    if (a < 0)
        a += 360;
    return -(a + 720);
}

void UXKnob::awakeFromNib() {
    UXButton::awakeFromNib();
    mouseToControlRatio_ = 2.0f;
    // The highlighted picture serves as the film and the normal one as its sample frame.
    bindFilmStrips(imageForState(ControlState::Highlighted));
}

void UXKnob::touchesBegan(Touches const& touches, Event const&) {
    if (!takesTouches(touches) || doubleTapSetsValueApply(*touches.front()))
        return;
    firstTouchWhere_ = touches.front()->locationInView(this);
    // The fraction is dropped, so a drag from 3.7 counts from 3.
    firstTouchValue_ = int(currentValue_);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXKnob::touchesMoved(Touches const& touches, Event const&) {
    if (!takesTouches(touches))
        return;
    Point p = touches.front()->locationInView(this);
    // Counted from the first touch and not the last move, so rounding does not add up. At ratio 2,
    // dragging up 20 points from position 10 gives 20.
    float position = prefersHorizontalMovements_
                         ? float(firstTouchValue_) + (p.x - firstTouchWhere_.x) / mouseToControlRatio_
                         : float(firstTouchValue_) - (p.y - firstTouchWhere_.y) / mouseToControlRatio_;
    position = limit(position, 0, lastPosition());
    if (prefersIntegerControlValues_)
        position = nearest(position);
    if (position == currentValue_)
        return;
    currentValue_ = position;
    displaceFilmForCurrentValue();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void UXKnob::touchesEnded(Touches const&, Event const&) {}
void UXKnob::touchesCancelled(Touches const&, Event const&) {}

// ---- UXKnobTrigger --------------------------------------------------------------

float UXKnobTrigger::value() const {
    // With 3 trigger values there are 2 steps, so 0.6 becomes 1.2, rounds to 1 and reports 0.5.
    triggerValue_ = nearest(UXKnob::value() * steps()) / steps();
    return triggerValue_;
}

void UXKnobTrigger::setValue(float v) {
    v = limit(v, 0, 1);
    triggerValue_ = nearest(v * steps()) / steps();
    UXKnob::setValue(triggerValue_);
}

void UXKnobTrigger::displaceFilmForCurrentValue() {
    // Snaps the position itself before the film moves: with 101 frames and 3 trigger values, 60
    // becomes 50. Fewer than two frames would divide by zero.
    currentValue_ = filmCount() < 2 ? 0 : nearest(steps() * currentValue_ / lastPosition()) / steps() * lastPosition();
    UXKnob::displaceFilmForCurrentValue();
}
