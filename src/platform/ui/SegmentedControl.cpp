/*
 * Shows a row of equally wide titled segments and lets a touch choose one. Two indices drive it:
 * selected_ is the lasting choice, and tracked_ is the segment under the finger. Touches move
 * tracked_, and the lift turns it into a selection and sends ValueChanged. Changes made from code
 * send no event. Drawing reads both indices, so the methods that change them ask for a redraw.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/BarStyleDrawing.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace platform::ui {

SegmentedControl::SegmentedControl(Rect frame, std::vector<std::string> titles)
    : Control(frame), titles_(std::move(titles)) {}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index) {
    // An index past the end appends and a negative one inserts at the front.
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, std::move(title));
    // Keeps the selection on the same title: with segment 1 selected, an insertion at 0 or 1 makes
    // it 2.
    if (selected_ >= index)
        ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index) {
    if (index < 0 || index >= numberOfSegments())
        return;
    titles_.erase(titles_.begin() + index);
    // Removing the selected segment leaves none selected; removing an earlier one shifts the
    // selection down, so 2 becomes 1 after segment 0 goes.
    if (selected_ == index)
        selected_ = kNoSegment;
    else if (selected_ > index)
        --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = tracked_ = kNoSegment;
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? titles_[std::size_t(index)] : std::string();
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, int index) {
    if (index < 0 || index >= numberOfSegments())
        return;
    titles_[std::size_t(index)] = std::move(title);
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any other index out of range is ignored and the old selection stays.
    if (index != kNoSegment && (index < 0 || index >= numberOfSegments()))
        return;
    selected_ = index;
    setNeedsDisplay();
}

Rect SegmentedControl::rectForSegmentAtIndex(int index) const {
    Rect b = bounds();
    // Also guards the division below, since with no segments every index is out of range.
    if (index < 0 || index >= numberOfSegments())
        return {};
    // A control 300 wide with three segments gives each 100, so index 2 starts 200 from the left
    // edge.
    float w = b.width() / float(numberOfSegments());
    return {b.x() + w * float(index), b.y(), w, b.height()};
}

int SegmentedControl::segmentIndexAtPoint(Point p) const {
    if (!bounds().contains(p))
        return kNoSegment;
    for (int i = 0; i < numberOfSegments(); ++i)
        if (rectForSegmentAtIndex(i).contains(p))
            return i;
    return kNoSegment;
}

void SegmentedControl::touchesBegan(Touches const& touches, Event const& event) {
    if (!isEnabled() || touches.empty())
        return;
    Control::touchesBegan(touches, event);
    tracked_ = segmentIndexAtPoint(touches.front()->locationInView(this));
    setNeedsDisplay();
}

void SegmentedControl::touchesMoved(Touches const& touches, Event const& event) {
    if (!isTracking() || touches.empty())
        return;
    Control::touchesMoved(touches, event);
    int now = segmentIndexAtPoint(touches.front()->locationInView(this));
    // Redraws only when the finger crosses into another segment or out of the control.
    if (now != tracked_)
        tracked_ = now, setNeedsDisplay();
}

void SegmentedControl::touchesEnded(Touches const& touches, Event const& event) {
    if (!isTracking() || touches.empty())
        return;
    // The place of the lift decides, not that of the first touch: pressing segment 0 and sliding
    // to 2 chooses 2. It is read into a local because tracked_ is cleared before any action is
    // sent.
    int lifted = segmentIndexAtPoint(touches.front()->locationInView(this));
    tracked_ = kNoSegment;
    Control::touchesEnded(touches, event);
    setNeedsDisplay();
    if (lifted == kNoSegment)
        return;
    // A momentary control holds its selection just for the send, so that handlers can read which
    // segment was tapped, and then drops it. Tapping the same segment again therefore sends again.
    if (momentary_) {
        selected_ = lifted;
        sendActionsForControlEvents(ControlEvent::ValueChanged);
        selected_ = kNoSegment;
        return;
    }
    // Lifting on the segment already selected sends nothing.
    if (lifted == selected_)
        return;
    selected_ = lifted;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void SegmentedControl::touchesCancelled(Touches const& touches, Event const& event) {
    // A cancelled touch drops the highlight and leaves the selection as it was.
    tracked_ = kNoSegment;
    setNeedsDisplay();
    Control::touchesCancelled(touches, event);
}

void SegmentedControl::drawRect(cairo_t* cr, Rect) {
    // The outline is 1 wide and centred on its path, so an inset of half a point keeps it inside
    // the bounds.
    Rect b = bounds().inset(0.5f);
    if (numberOfSegments() == 0 || b.isEmpty())
        return;
    bool bar = style_ == SegmentedControlStyle::Bar;
    Color tint = tint_.value_or(bar ? bar_drawing::kDefaultTint : Color{0.96f, 0.96f, 0.96f, 1});
    // The selected segment: a blue accent, or on a bar a darker tint (a dark
    // tint takes a blue cast instead, so the choice still shows).
    Color on{0.2f, 0.45f, 0.9f, 1};
    if (tint_ && !bar)
        on = *tint_;
    if (bar) {
        // Weighted brightness of the tint. A grey of 0.2 gives 0.2, which is under the limit, so
        // the selected colour becomes 0.18, 0.38, 0.73; a tint brighter than 0.4 is darkened
        // instead.
        float const light = 0.3f * tint.r + 0.59f * tint.g + 0.11f * tint.b;
        on = light > 0.4f ? bar_drawing::darker(tint, 0.35f)
                          : Color{tint.r * 0.4f + 0.1f, tint.g * 0.4f + 0.3f, tint.b * 0.4f + 0.65f, 1};
    }
    double radius = style_ == SegmentedControlStyle::Plain ? 8 : 5;
    cairo_save(cr);
    bar_drawing::roundedRect(cr, b, radius);
    // The segments are plain rectangles, and the clip gives the outer ones their rounded corners.
    cairo_clip(cr);
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = rectForSegmentAtIndex(i);
        // While a finger is down, both the touched segment and the current selection are lit. A
        // momentary control lights the touched one alone.
        bool lit = i == tracked_ || (!momentary_ && i == selected_);
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        bar_drawing::fillGradient(cr, r, lit ? on : tint);
        // The divider is centred on the boundary with the segment before, so the first segment has
        // none.
        if (i > 0) {
            Color edge = bar_drawing::darker(tint, 0.4f);
            cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, 1);
            cairo_rectangle(cr, r.x() - 0.5, r.y(), 1, r.height());
            cairo_fill(cr);
        }
        Color ink = lit || bar ? Color{1, 1, 1, 1} : Color{0.3f, 0.3f, 0.3f, 1};
        if (!isEnabled())
            ink.a *= 0.4f;
        text::draw(cr, titles_[std::size_t(i)], Font::boldSystemFontOfSize(bar ? 12 : 14),
                   r.inset(EdgeInsets{0, 3, 0, 3}), TextAlignment::Center, ink);
    }
    // Lifts the clip before the outline is stroked; the clip follows the same path and would cut
    // off the outer half of the line.
    cairo_restore(cr);
    bar_drawing::roundedRect(cr, b, radius);
    Color edge = bar_drawing::darker(tint, 0.45f);
    cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

bool SegmentedControl::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    if (name == "segments") {
        // "First|Second|..."
        titles_.clear();
        std::size_t start = 0;
        while (true) {
            auto bar = value.find('|', start);
            // "A|B" gives "A" and "B". Without a further bar, npos as the length takes the rest,
            // so an empty value still makes one segment with an empty title.
            titles_.emplace_back(value.substr(start, bar == std::string_view::npos ? bar : bar - start));
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
        // Resets the choice, so "selectedIndex" has to be applied after "segments".
        selected_ = kNoSegment;
        setNeedsDisplay();
    } else if (name == "selectedIndex") {
        int i = parseInt(value);
        // The setter would silently ignore a bad index, so it is checked here, against the titles
        // present at this moment, to make a faulty layout fail loudly.
        if (i != kNoSegment && (i < 0 || i >= numberOfSegments()))
            throw std::invalid_argument("no such segment");
        setSelectedSegmentIndex(i);
    } else if (name == "momentary")
        setMomentary(parseBool(value));
    else if (name == "tint")
        setTintColor(parseColor(value));
    else if (name == "style") {
        if (value == "plain")
            setSegmentedControlStyle(SegmentedControlStyle::Plain);
        else if (value == "bordered")
            setSegmentedControlStyle(SegmentedControlStyle::Bordered);
        else if (value == "bar")
            setSegmentedControlStyle(SegmentedControlStyle::Bar);
        else if (value == "bezeled")
            setSegmentedControlStyle(SegmentedControlStyle::Bezeled);
        else
            throw std::invalid_argument("a segmented style is plain, bordered, bar or bezeled");
    } else
        return Control::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
