/*
 * Sizes, lays out and paints a navigation bar's button, which shows either a title on a tinted
 * face or one custom view. A change of title, width, side or custom view marks the superview for
 * layout, since the bar is what reads the fitting size and sets the frame. The custom view arrives
 * through its setter or as a plain subview, and both ways end in the same member, which also
 * switches off all of the item's own drawing.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/BarStyleDrawing.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

BarButtonItem::BarButtonItem() : Button(Rect{0, 0, kMinWidth, kHeight}) {
    setFont(Font::boldSystemFontOfSize(12));
    setTitleColor(Color{1, 1, 1, 1}, ControlState::Normal);
}

// Delegates first, so that the font, title colour and starting frame are set before the title.
BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style) : BarButtonItem() {
    style_ = style;
    setTitle(std::move(title));
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->setCustomView(std::move(view));
    return item;
}

// The Normal title is the one fittingSize() measures, so a new one may change the item's width.
void BarButtonItem::setTitle(std::string title) {
    Button::setTitle(std::move(title), ControlState::Normal);
    askBarToLayOut();
}

// The old view leaves before the new one is stored, because willRemoveSubview() clears custom_
// when its own view goes. The new one is stored before addSubview(), so that didAddSubview() finds
// custom_ set and returns at once. Null goes back to the title and face.
void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
    if (custom_)
        custom_->removeFromSuperview();
    custom_ = std::move(view);
    if (custom_)
        addSubview(custom_);
    setNeedsLayout();
    setNeedsDisplay();
    askBarToLayOut();
}

// A negative width becomes 0, which means fitting the contents.
void BarButtonItem::setWidth(float w) {
    width_ = std::max(0.f, w);
    askBarToLayOut();
}

void BarButtonItem::setSide(Side s) {
    side_ = s;
    askBarToLayOut();
}

Size BarButtonItem::fittingSize() const {
    if (custom_) {
        Size s = custom_->bounds().size;
        return {width_ > 0 ? width_ : s.width, s.height};
    }
    if (width_ > 0)
        return {width_, kHeight};
    float w = std::ceil(text::measure(title(), font()).width) + 2 * kPadding;
    return {std::max(kMinWidth, w), kHeight};
}

// Does nothing while the item is in no view.
void BarButtonItem::askBarToLayOut() {
    if (auto bar = superview())
        bar->setNeedsLayout();
}

void BarButtonItem::stateDidChange() {
    Button::stateDidChange();
    // A disabled item's custom view takes no touches either.
    if (custom_)
        custom_->setUserInteractionEnabled(isEnabled());
}

// Only the first subview is taken; later ones stay ordinary subviews.
void BarButtonItem::didAddSubview(View& view) {
    if (custom_)
        return;
    custom_ = std::static_pointer_cast<View>(view.shared_from_this());
    setNeedsLayout();
    askBarToLayOut();
}

void BarButtonItem::willRemoveSubview(View& view) {
    if (custom_.get() == &view)
        custom_.reset();
}

// The custom view takes the item's full width but keeps its height, centred: 20 high in an item of
// 30, it sits at y 5.
void BarButtonItem::layoutSubviews() {
    if (custom_)
        custom_->setFrame(Rect{0, (bounds().height() - custom_->bounds().height()) / 2, bounds().width(),
                               custom_->bounds().height()});
}

void BarButtonItem::drawRect(cairo_t* cr, Rect) {
    if (custom_)
        return;
    Rect b = bounds();
    // The item's own tint comes first, then the bar's colour, then the default. Done replaces any
    // of them, and the highlight darkens whichever was chosen.
    Color tint = tint_.value_or(bar_drawing::kDefaultTint);
    if (!tint_)
        if (auto bar = std::dynamic_pointer_cast<NavigationBar>(superview()))
            tint = bar->barColor();
    if (style_ == BarButtonItemStyle::Done)
        tint = Color{0.2f, 0.4f, 0.85f, 1};
    if (isHighlighted())
        tint = bar_drawing::darker(tint, 0.3f);
    if (style_ != BarButtonItemStyle::Plain) {
        // Half a unit in, the edge's line of width 1 stays inside the bounds.
        Rect face = b.inset(0.5f);
        bar_drawing::roundedRect(cr, face, 5);
        bar_drawing::fillGradient(cr, face, bar_drawing::darker(tint, 0.1f));
        // The path is built again because filling the gradient used it up.
        bar_drawing::roundedRect(cr, face, 5);
        Color edge = bar_drawing::darker(tint, 0.45f);
        cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    Color ink = titleColorForState(ControlState::Normal);
    if (!isEnabled())
        ink.a *= 0.4f;
    text::draw(cr, title(), font(), b.inset(EdgeInsets{0, 4, 0, 4}), TextAlignment::Center, ink);
}

// A known name with a bad side or style throws; an unknown name goes on to Button.
bool BarButtonItem::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    if (name == "title")
        setTitle(std::string(value));
    else if (name == "width")
        setWidth(parseFloat(value));
    else if (name == "tint")
        setTintColor(parseColor(value));
    else if (name == "side") {
        if (value == "left")
            setSide(Side::Left);
        else if (value == "right")
            setSide(Side::Right);
        else
            throw std::invalid_argument("a side is left or right");
    } else if (name == "style") {
        if (value == "plain")
            setStyle(BarButtonItemStyle::Plain);
        else if (value == "bordered")
            setStyle(BarButtonItemStyle::Bordered);
        else if (value == "done")
            setStyle(BarButtonItemStyle::Done);
        else
            throw std::invalid_argument("a bar button style is plain, bordered or done");
    } else
        return Button::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
