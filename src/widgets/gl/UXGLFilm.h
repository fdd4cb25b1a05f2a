#pragma once
// Film strips: the value picks one frame of a grid of equal cells, read left
// to right, then top to bottom. The knob is a film dragged up and down, two
// points of travel per frame.

#include "widgets/gl/UXGLStrip.h"

class UXGLFilm : public UXGLControl, public UXGLStrip {
public:
    using Image = platform::ui::Image;
    using UXGLControl::UXGLControl;

    // Stored unclamped; the frame stays within the strip.
    void setValue(float v) override;
    // A cell of zero size leaves no frame: nothing is drawn.
    void updateRenderArea();

    void awakeFromNib() override;
    void sceneLoad() override;
    void sceneRender() override;

protected:
    // Whole cells across and down the strip; 0 without a cell size.
    int columns() const;
    int rows() const;
};

class UXGLKnob : public UXGLFilm {
public:
    using UXGLFilm::UXGLFilm;

    void awakeFromNib() override;
    void touchesBegan(Touches const& touches, Event const& event) override;
    // Up raises the value; sideways does nothing. A knob without frames ignores drags.
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const&, Event const&) override {}
    void touchesCancelled(Touches const&, Event const&) override {}

    Point firstTouchWhere() const { return firstTouchWhere_; }
    void setFirstTouchWhere(Point p) { firstTouchWhere_ = p; }
    float firstTouchValue() const { return firstTouchValue_; }
    void setFirstTouchValue(float v) { firstTouchValue_ = v; }
    float mouseToControlRatio() const { return mouseToControlRatio_; }
    void setMouseToControlRatio(float r) { mouseToControlRatio_ = r; }

private:
    Point firstTouchWhere_;
    float firstTouchValue_ = 0;
    float mouseToControlRatio_ = 0;
};
