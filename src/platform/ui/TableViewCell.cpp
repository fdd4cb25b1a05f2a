/*
 * Builds a row's views once, places them by style and draws highlight, separator and accessory
 * with cairo. The constructor makes the parts, and attach() joins them to the cell on first access
 * or layout. Setters record state and request layout or a redraw. layoutSubviews and drawRect both
 * ask accessoryRect() where the accessory lies, so the content's right edge and the drawn mark
 * agree. Touches drive the highlight, and one that ends inside the cell is passed to the enclosing
 * table, found by walking up the superviews.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace platform::ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color{1, 1, 1, 1});
    text_ = std::make_shared<Label>();
    text_->setFont(Font::boldSystemFontOfSize(17));
    // The labels and the content view get no background of their own, so the cell's colour and its
    // selection fill show behind them.
    text_->setBackgroundColor(std::nullopt);
    detail_ = std::make_shared<Label>();
    detail_->setFont(Font::systemFontOfSize(17));
    detail_->setTextColor(Color{0.22f, 0.33f, 0.53f, 1});
    detail_->setTextAlignment(TextAlignment::Right);
    if (style_ == TableViewCellStyle::Subtitle) {
        detail_->setFont(Font::systemFontOfSize(14));
        detail_->setTextColor(Color{0.5f, 0.5f, 0.5f, 1});
        detail_->setTextAlignment(TextAlignment::Left);
    }
    image_ = std::make_shared<ImageView>();
    content_ = std::make_shared<View>(bounds());
    content_->setBackgroundColor(std::nullopt);
}

void TableViewCell::attach() {
    // Accessors, layout and the delete button all come through here, so the order of the subviews
    // is the same whichever is used first.
    if (attached_)
        return;
    attached_ = true;
    // The labels lie under the content view: owners may empty the content view
    // of their own views without losing the title.
    addSubview(image_);
    addSubview(text_);
    addSubview(detail_);
    addSubview(content_);
}

// Null while the cell is in no table. The pointer is not owned, so callers look it up at the
// moment of use and do not keep it.
TableView* TableViewCell::table() const {
    for (auto v = superview(); v; v = v->superview())
        if (auto* t = dynamic_cast<TableView*>(v.get()))
            return t;
    return nullptr;
}

void TableViewCell::setAccessoryType(int type) {
    if (type == accessory_)
        return;
    accessory_ = type;
    // The accessory changes both the width left for the content, hence layout, and what drawRect
    // paints, hence display.
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setEditingStyle(int style) {
    editingStyle_ = style;
    setNeedsLayout();
}

void TableViewCell::setSelected(bool on, bool) {
    if (on == selected_)
        return;
    selected_ = on;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool on) {
    // touchesMoved calls this for every move, so an unchanged state must not cost a redraw.
    if (on == highlighted_)
        return;
    highlighted_ = on;
    setNeedsDisplay();
}

// The button's existence is the state: showsDeleteButton() tests the pointer, so the else branch
// always has a button to remove. Attaching first puts the button above the content view. The cell
// must already be held by a shared_ptr, or shared_from_this() throws.
void TableViewCell::setShowsDeleteButton(bool on) {
    if (on == showsDeleteButton())
        return;
    attach();
    if (on) {
        deleteButton_ = std::make_shared<Button>(Rect{0, 0, kDeleteButtonWidth - 8, 30});
        deleteButton_->setTitle("Delete", ControlState::Normal);
        deleteButton_->setTitleColor(Color{1, 1, 1, 1}, ControlState::Normal);
        deleteButton_->setBackgroundColor(Color{0.8f, 0.1f, 0.1f, 1});
        // Weak, because the cell owns the button and the button owns this handler; a strong
        // pointer would form a cycle and keep the cell alive.
        std::weak_ptr<TableViewCell> self = std::static_pointer_cast<TableViewCell>(shared_from_this());
        deleteButton_->addTarget(
            nullptr,
            [self](Control&) {
                if (auto c = self.lock())
                    if (auto* t = c->table())
                        t->commitDelete(*c);
            },
            ControlEvent::TouchUpInside);
        addSubview(deleteButton_);
    } else {
        deleteButton_->removeFromSuperview();
        deleteButton_.reset();
    }
    setNeedsLayout();
}

// The delete button pushes the accessory left. In a cell 320 wide with both, right is 320 - 64 =
// 256 and the accessory spans 226 to 256. Without an accessory the rectangle has no width but its
// x still marks where the content ends.
Rect TableViewCell::accessoryRect() const {
    Rect b = bounds();
    float right = b.width() - (deleteButton_ ? kDeleteButtonWidth : 0);
    if (accessory_ == TableViewCellAccessory::None)
        return {right, 0, 0, b.height()};
    return {right - kAccessoryWidth, 0, kAccessoryWidth, b.height()};
}

void TableViewCell::layoutSubviews() {
    attach();
    Rect b = bounds();
    Rect acc = accessoryRect();
    float w = acc.x();
    content_->setFrame({0, 0, w, b.height()});
    // Centred in its 64-point strip with 4 points free on either side: at width 320 it runs from
    // 260 to 316.
    if (deleteButton_)
        deleteButton_->setFrame(
            {b.width() - kDeleteButtonWidth + 4, (b.height() - 30) / 2, kDeleteButtonWidth - 8, 30});
    float left = 0;
    image_->setHidden(!image_->image());
    if (image_->image()) {
        image_->setFrame({0, 0, b.height(), b.height()});
        left = b.height();
    }
    // Clamped at zero, since a narrow cell with an image, an accessory and a delete button could
    // leave less than the two insets.
    float inner = std::max(0.f, w - left - 2 * kTextInset);
    if (style_ == TableViewCellStyle::Subtitle) {
        bool hasDetail = !detail_->text().empty();
        detail_->setHidden(!hasDetail);
        // With a detail text the title takes the upper 55 percent, and the detail starts 4 points
        // higher than the title ends to tighten the pair. At height 44 the title is 24.2 high and
        // the detail runs from 20.2 to 40.
        float textHeight = hasDetail ? b.height() * 0.55f : b.height();
        text_->setFrame({left + kTextInset, 0, inner, textHeight});
        detail_->setFrame({left + kTextInset, textHeight - 4, inner, b.height() - textHeight});
    } else if (style_ == TableViewCellStyle::Value1 && !detail_->text().empty()) {
        // The detail gets its measured width plus 2 points of slack, but at most half the room, so
        // the title keeps the rest. With no image or accessory at width 320, inner is 300; a
        // detail measuring 60 gets 62 and starts at 248, where the title ends.
        float dw = std::min(inner / 2, text::measure(detail_->text(), detail_->font()).width + 2);
        detail_->setHidden(false);
        detail_->setFrame({w - kTextInset - dw, 0, dw, b.height()});
        text_->setFrame({kTextInset, 0, inner - dw, b.height()});
    } else {
        detail_->setHidden(true);
        text_->setFrame({kTextInset, 0, inner, b.height()});
    }
}

void TableViewCell::drawRect(cairo_t* cr, Rect dirty) {
    View::drawRect(cr, dirty);
    Rect b = bounds();
    // Painted over the plain background but before the separator and accessory, which therefore
    // stay visible on a selected row.
    if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None) {
        if (selectionStyle_ == TableViewCellSelectionStyle::Gray)
            cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
        else
            cairo_set_source_rgb(cr, 0.02, 0.45, 0.9);
        cairo_rectangle(cr, 0, 0, b.width(), b.height());
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_rectangle(cr, 0, b.height() - 1, b.width(), 1);
    cairo_fill(cr);
    Rect a = accessoryRect();
    double cx = a.midX(), cy = a.midY();
    cairo_set_line_width(cr, 2.5);
    // Each mark is drawn around the centre of accessoryRect(). Fill and stroke clear the path, so
    // the white arrow on the disc starts afresh.
    switch (accessory_) {
        case TableViewCellAccessory::DisclosureIndicator:
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_move_to(cr, cx - 3, cy - 6);
            cairo_line_to(cr, cx + 3, cy);
            cairo_line_to(cr, cx - 3, cy + 6);
            cairo_stroke(cr);
            break;
        case TableViewCellAccessory::DetailDisclosureButton:
            cairo_set_source_rgb(cr, 0.2, 0.45, 0.9);
            cairo_arc(cr, cx, cy, 10, 0, 6.2832);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, cx - 2, cy - 5);
            cairo_line_to(cr, cx + 3, cy);
            cairo_line_to(cr, cx - 2, cy + 5);
            cairo_stroke(cr);
            break;
        case TableViewCellAccessory::Checkmark:
            cairo_set_source_rgb(cr, 0.2, 0.3, 0.55);
            cairo_move_to(cr, cx - 7, cy);
            cairo_line_to(cr, cx - 2, cy + 6);
            cairo_line_to(cr, cx + 7, cy - 7);
            cairo_stroke(cr);
            break;
        default: break;
    }
}

void TableViewCell::touchesBegan(Touches const&, Event const&) {
    if (selectionStyle_ != TableViewCellSelectionStyle::None)
        setHighlighted(true);
}

void TableViewCell::touchesMoved(Touches const& touches, Event const&) {
    if (touches.empty())
        return;
    // Sliding off the cell drops the highlight and sliding back restores it before the touch ends.
    setHighlighted(selectionStyle_ != TableViewCellSelectionStyle::None &&
                   bounds().contains(touches.front()->locationInView(this)));
}

void TableViewCell::touchesEnded(Touches const& touches, Event const&) {
    setHighlighted(false);
    if (touches.empty())
        return;
    // In the cell's own coordinates, the same space as accessoryRect().
    Point p = touches.front()->locationInView(this);
    if (!bounds().contains(p))
        return;
    if (auto* t = table())
        t->cellTapped(*this, p);
}

void TableViewCell::touchesCancelled(Touches const&, Event const&) { setHighlighted(false); }

}  // namespace platform::ui
