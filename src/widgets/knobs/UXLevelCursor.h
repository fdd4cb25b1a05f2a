#pragma once
// Cursor sliders: the normal-state image is the cursor, moved along the
// control through the button's content insets. The position is an offset in
// points; value() is 0..1 (the vertical one has 1 at the top). Only a touch
// on the cursor (with ousetCursorTouchable points of margin) drags it, and
// while it drags the model's values are ignored. Main thread only.

#include "widgets/buttons/UXButton.h"

class UXLevelCursor : public UXButton {
public:
    UXLevelCursor() = default;
    explicit UXLevelCursor(platform::ui::Rect frame) : UXButton(frame) {}

    float value() const override;
    void setValue(float v) override;
    // False when the limited offset is where the cursor already is.
    bool displaceCursor(float offset);

    std::shared_ptr<platform::ui::Image> const& cursorImage() const { return cursorImage_; }
    void setCursorImage(std::shared_ptr<platform::ui::Image> image) { cursorImage_ = std::move(image); }
    int ousetCursorTouchable() const { return ousetCursorTouchable_; }
    void setOusetCursorTouchable(int points) { ousetCursorTouchable_ = points; }
    float currentValue() const { return currentValue_; }
    float movingSpace() const { return movingSpace_; }
    bool isDragging() const { return isdragging_; }

    void awakeFromNib() override;
    void touchesBegan(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesMoved(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesEnded(platform::ui::Touches const& touches, platform::ui::Event const& event) override;
    void touchesCancelled(platform::ui::Touches const& touches, platform::ui::Event const& event) override;

protected:
    UXLevelCursor(platform::ui::Rect frame, bool vertical) : UXButton(frame), vertical_(vertical) {}
    // The offset a drag from start to p asks for.
    virtual float dragOffset(platform::ui::Point start, platform::ui::Point p) const;
    float firstTouchValue() const { return firstTouchValue_; }

private:
    void endDrag();
    bool vertical_ = false;
    std::shared_ptr<platform::ui::Image> cursorImage_;
    platform::ui::Point firstTouchWhere_;
    float firstTouchValue_ = 0;
    float currentValue_ = 0;
    float movingSpace_ = 0;
    bool isdragging_ = false;
    int ousetCursorTouchable_ = 0;
};

class UXLevelCursorVerticalBottom : public UXLevelCursor {
public:
    UXLevelCursorVerticalBottom() : UXLevelCursor({}, true) {}
    explicit UXLevelCursorVerticalBottom(platform::ui::Rect frame) : UXLevelCursor(frame, true) {}

    // The farther the finger moves sideways, the slower the drag: 50 points halve it.
    bool enablePrecisionByDistance() const { return enablePrecisionByDistance_; }
    void setEnablePrecisionByDistance(bool on) { enablePrecisionByDistance_ = on; }

protected:
    float dragOffset(platform::ui::Point start, platform::ui::Point p) const override;

private:
    bool enablePrecisionByDistance_ = false;
};
