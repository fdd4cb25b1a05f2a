#pragma once
// A rotary knob drawn from a film strip: a grid of frame-sized cells shown
// one at a time by moving the strip inside a clipping view the size of one
// frame (never redrawn), or frames served by a mapped image matrix. The
// position is in frame units; value() reports 0..1, a frame index or a
// logarithmic value. A vertical drag (up raises it) moves it 1 frame per
// mouseToControlRatio points. Main thread only.

#include "widgets/buttons/UXButton.h"

#include "platform/ui/ImageView.h"

class UXMappedImagesMatrix;

class UXKnob : public UXButton {
public:
    using UXButton::UXButton;

    float value() const override;
    void setValue(float v) override;

    // The strip with the normal-state image as the frame.
    void bindFilmStrips(std::shared_ptr<platform::ui::Image> const& strip);
    void bindFilmStripsWithSample(std::shared_ptr<platform::ui::Image> const& strip,
                                  std::shared_ptr<platform::ui::Image> const& sample);
    virtual void displaceFilmForCurrentValue();
    void useMappedImagesWithSampleAndMatrixWithVerticalFirst(std::string const& sample, std::string const& matrix,
                                                             bool verticalFirst);
    void setUseMappedImagesMatrix(std::shared_ptr<UXMappedImagesMatrix> const& matrix);
    std::shared_ptr<UXMappedImagesMatrix> useMappedImagesMatrix() const { return matrix_.lock(); }
    void resetBoundFilmStrip() { filmBoundDone_ = false; }
    void clearBoundFilmStrip();
    // The angle of p about the centre, 0 to the right growing downwards, as -(a + 720).
    float gradAtCenter(platform::ui::Point p) const;

    float currentValue() const { return currentValue_; }
    int filmCount() const { return filmCount_; }
    int oneWidth() const { return oneWidth_; }
    int oneHeight() const { return oneHeight_; }
    int framesPerColumn() const { return framesPerColumn_; }
    std::shared_ptr<platform::ui::ImageView> const& theStripImage() const { return theStripImage_; }
    void setTheStripImage(std::shared_ptr<platform::ui::ImageView> v) { theStripImage_ = std::move(v); }
    bool prefersIntegerControlValues() const { return prefersIntegerControlValues_; }
    void setPrefersIntegerControlValues(bool on) { prefersIntegerControlValues_ = on; }
    bool prefersHorizontalMovements() const { return prefersHorizontalMovements_; }
    void setPrefersHorizontalMovements(bool on) { prefersHorizontalMovements_ = on; }
    bool usesLogScale() const { return usesLogScale_; }
    void setUsesLogScale(bool on) { usesLogScale_ = on; }
    float mouseToControlRatio() const { return mouseToControlRatio_; }
    void setMouseToControlRatio(float r) { mouseToControlRatio_ = r; }
    bool matrixIsVerticalThenHorizontal() const { return matrixIsVerticalThenHorizontal_; }
    void setMatrixIsVerticalThenHorizontal(bool on) { matrixIsVerticalThenHorizontal_ = on; }

    void awakeFromNib() override;
    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

protected:
    float lastPosition() const { return float(filmCount_ - 1); }
    float currentValue_ = 0;

private:
    platform::ui::Point firstTouchWhere_;
    int firstTouchValue_ = 0;
    int filmCount_ = 0;
    int oneHeight_ = 0, oneWidth_ = 0;
    int framesPerColumn_ = 0;
    std::shared_ptr<platform::ui::ImageView> theStripImage_;
    std::shared_ptr<platform::ui::View> clipper_;
    bool prefersIntegerControlValues_ = false;
    bool prefersHorizontalMovements_ = false;
    bool usesLogScale_ = false;
    float mouseToControlRatio_ = 2.0f;
    bool filmBoundDone_ = false;
    bool matrixIsVerticalThenHorizontal_ = false;
    std::weak_ptr<UXMappedImagesMatrix> matrix_;
};

// A knob that stops only at triggerValuesCount evenly spread positions
// (fewer than 2 count as 2).
class UXKnobTrigger : public UXKnob {
public:
    using UXKnob::UXKnob;

    float value() const override;
    void setValue(float v) override;
    void displaceFilmForCurrentValue() override;
    int triggerValuesCount() const { return triggerValuesCount_; }
    void setTriggerValuesCount(int n) { triggerValuesCount_ = n; }
    float triggerValue() const { return triggerValue_; }

private:
    float steps() const { return float(triggerValuesCount_ < 2 ? 1 : triggerValuesCount_ - 1); }
    int triggerValuesCount_ = 2;
    mutable float triggerValue_ = 0;
};
