#pragma once
// A row of titled segments of equal width, one of them selected. A tap on a
// segment selects it and sends ValueChanged when the selection changes; a
// momentary control shows the segment only while the finger is on it and
// sends ValueChanged on every tap (the index reads the tapped segment while
// the actions run, then no segment). Setting the index sends nothing.

#include "platform/ui/Control.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    SegmentedControl() = default;
    explicit SegmentedControl(Rect frame) : Control(frame) {}
    SegmentedControl(Rect frame, std::vector<std::string> titles);

    int numberOfSegments() const { return int(titles_.size()); }
    void insertSegmentWithTitle(std::string title, int index);
    void removeSegmentAtIndex(int index);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(int index) const;
    void setTitleForSegmentAtIndex(std::string title, int index);

    // kNoSegment, or a segment's index; anything else is ignored.
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle s) { style_ = s, setNeedsDisplay(); }
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c) { tint_ = c, setNeedsDisplay(); }

    // The segment under p (own coordinates), else kNoSegment.
    int segmentIndexAtPoint(Point p) const;
    Rect rectForSegmentAtIndex(int index) const;
    // The segment the finger is on, else kNoSegment.
    int trackedSegmentIndex() const { return tracked_; }

    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;
    void drawRect(cairo_t* cr, Rect dirty) override;
    bool setLayoutAttribute(std::string_view name, std::string_view value) override;

private:
    std::vector<std::string> titles_;
    int selected_ = kNoSegment, tracked_ = kNoSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    std::optional<Color> tint_;
};

}  // namespace platform::ui
