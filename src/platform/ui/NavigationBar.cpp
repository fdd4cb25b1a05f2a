/*
 * Keeps bar button items in two side lists, lays them out around a centred title or title view,
 * and paints the bar behind them. An item joins its list in didAddSubview, whether it came through
 * a setter or was added directly as a subview, and leaves it in willRemoveSubview. placing_ is
 * raised while the bar inserts its own title or title view, so that didAddSubview ignores them.
 * Changes to the contents only request a layout; layoutSubviews does the measuring and placing.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarStyleDrawing.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutValues.h"

#include <algorithm>

namespace platform::ui {

NavigationBar::NavigationBar() : NavigationBar(Rect{0, 0, 320, kHeight}) {}

// The label is only created here; layoutSubviews puts it in the bar the first time it runs without
// a title view.
NavigationBar::NavigationBar(Rect frame) : View(frame) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystemFontOfSize(20));
    titleLabel_->setTextColor(Color{1, 1, 1, 1});
    titleLabel_->setTextAlignment(TextAlignment::Center);
}

std::string const& NavigationBar::title() const { return titleLabel_->text(); }

void NavigationBar::setTitle(std::string title) {
    titleLabel_->setText(std::move(title));
    setNeedsLayout();
}

void NavigationBar::setTitleView(std::shared_ptr<View> view) {
    if (titleView_)
        titleView_->removeFromSuperview();
    titleView_ = std::move(view);
    if (titleView_) {
        // Without the flag, a title view that is itself a BarButtonItem would also be filed under
        // a side and laid out there. A null view skips this and brings the title label back at the
        // next layout.
        placing_ = true;
        addSubview(titleView_);
        placing_ = false;
    }
    setNeedsLayout();
}

void NavigationBar::replace(std::vector<std::shared_ptr<BarButtonItem>>& side,
                            std::vector<std::shared_ptr<BarButtonItem>> items, bool left) {
    for (auto const& old : side)
        if (old->superview().get() == this)
            old->removeFromSuperview();
    side.clear();
    for (auto& item : items) {
        if (!item)
            continue;
        // The side must be set before addSubview, because didAddSubview reads it to choose the
        // list.
        item->setSide(left ? BarButtonItem::Side::Left : BarButtonItem::Side::Right);
        addSubview(item);  // joins the side through didAddSubview
    }
    setNeedsLayout();
}

void NavigationBar::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    replace(left_, std::move(items), true);
}
void NavigationBar::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    replace(right_, std::move(items), false);
}
// A null item becomes an empty list, which clears the side.
void NavigationBar::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    setLeftBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{});
}
void NavigationBar::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    setRightBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{});
}

void NavigationBar::setTintColor(std::optional<Color> c) {
    tint_ = c;
    setNeedsDisplay();
    // Items without a colour of their own take the bar's, so they must be redrawn with it.
    for (auto const* side : {&left_, &right_})
        for (auto const& item : *side)
            item->setNeedsDisplay();
}

// An explicit tint wins over the style; clearing it brings the style's colour back.
Color NavigationBar::barColor() const {
    if (tint_)
        return *tint_;
    return style_ == BarStyle::Black ? bar_drawing::kBlackTint : bar_drawing::kDefaultTint;
}

void NavigationBar::didAddSubview(View& view) {
    if (placing_)
        return;
    auto* item = dynamic_cast<BarButtonItem*>(&view);
    if (!item)
        return;
    // The lists share ownership, so the raw reference is turned back into a shared_ptr; the
    // dynamic_cast above has already proved the type. An item already in the list is not added
    // twice.
    auto held = std::static_pointer_cast<BarButtonItem>(item->shared_from_this());
    auto& side = item->side() == BarButtonItem::Side::Left ? left_ : right_;
    if (std::find(side.begin(), side.end(), held) == side.end())
        side.push_back(held);
    setNeedsLayout();
}

void NavigationBar::willRemoveSubview(View& view) {
    // Both lists are searched, so the item is found even if its side() has changed since it
    // joined.
    for (auto* side : {&left_, &right_})
        std::erase_if(*side, [&](auto const& item) { return item.get() == &view; });
    if (titleView_.get() == &view)
        titleView_.reset();
    setNeedsLayout();
}

// Left items run inward from the left margin and right items from the right, so the first of each
// list is outermost. In a 320 wide bar, a 60 wide left item moves leftEnd from 5 to 71, and a 50
// wide right item moves rightStart from 315 to 259. The room beside the centre at 160 is then 89
// and 99; the smaller is used on both sides to keep the title centred, giving x 71 and width 178.
// If items reach the centre, the width falls to 0.
void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    float leftEnd = kMargin, rightStart = b.width() - kMargin;
    for (auto const& item : left_) {
        Size s = item->fittingSize();
        item->setFrame(Rect{leftEnd, (b.height() - s.height) / 2, s.width, s.height});
        leftEnd += s.width + kGap;
    }
    for (auto const& item : right_) {
        Size s = item->fittingSize();
        rightStart -= s.width;
        item->setFrame(Rect{rightStart, (b.height() - s.height) / 2, s.width, s.height});
        rightStart -= kGap;
    }
    // A title view keeps its own size; unlike the label, it is not narrowed for the items.
    if (titleView_)
        titleView_->setCenter(Point{b.midX(), b.midY()});
    // The title centres in the bar, narrowed to stay clear of the items.
    float half = std::max(0.f, std::min(b.midX() - leftEnd, rightStart - b.midX()));
    // Index 0 puts the label behind the other subviews. Once inserted it stays, and is merely
    // hidden while there is a title view.
    if (!titleLabel_->superview() && !titleView_) {
        placing_ = true;
        insertSubviewAt(titleLabel_, 0);
        placing_ = false;
    }
    titleLabel_->setHidden(titleView_ != nullptr);
    titleLabel_->setFrame(Rect{b.midX() - half, 0, 2 * half, b.height()});
}

void NavigationBar::drawRect(cairo_t* cr, Rect) {
    Rect b = bounds();
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    bar_drawing::fillGradient(cr, b, barColor());
    // The bottom edge is a line one unit high, drawn opaque whatever the alpha of the bar's
    // colour.
    Color edge = bar_drawing::darker(barColor(), 0.5f);
    cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, 1);
    cairo_rectangle(cr, b.x(), b.maxY() - 1, b.width(), 1);
    cairo_fill(cr);
}

bool NavigationBar::setLayoutAttribute(std::string_view name, std::string_view value) {
    using namespace layout_values;
    // Names not handled here go to View, whose answer is returned. Bad values leave as
    // std::invalid_argument, from parseColor or from the style check.
    if (name == "title")
        setTitle(std::string(value));
    else if (name == "tint")
        setTintColor(parseColor(value));
    else if (name == "barStyle") {
        if (value == "default")
            setBarStyle(BarStyle::Default);
        else if (value == "black")
            setBarStyle(BarStyle::Black);
        else
            throw std::invalid_argument("a bar style is default or black");
    } else
        return View::setLayoutAttribute(name, value);
    return true;
}

}  // namespace platform::ui
