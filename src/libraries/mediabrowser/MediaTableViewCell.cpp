/*
 * Four labels are built once and placed around a movable split: a text pair to its left, a number
 * pair in a fixed-width column to its right. The constructor sizes them against the cell's own
 * bounds; they join the content view at the first layout, resize or draw after the cell is owned.
 * Centring the time label has to follow any sizing, because sizing restores the standard frames.
 */
#include "libraries/mediabrowser/MediaTableViewCell.h"

using namespace platform::ui;

MediaTableViewCell::MediaTableViewCell(TableViewCellStyle style, std::string reuseIdentifier, float splitWidth)
    : TableViewCell(style, std::move(reuseIdentifier)), splitWidth_(splitWidth) {
    // Every row of the picker is this high; the labels are laid out for it.
    setFrame({0, 0, 320, kRowHeight});
    auto label = [](Font font, Color colour, TextAlignment align) {
        auto l = std::make_shared<Label>();
        l->setFont(std::move(font));
        l->setTextColor(colour);
        l->setTextAlignment(align);
        l->setBackgroundColor(std::nullopt);
        return l;
    };
    Color const grey{0.5f, 0.5f, 0.5f, 1};
    title_ = label(Font::boldSystemFontOfSize(18), Color{0, 0, 0, 1}, TextAlignment::Left);
    description_ = label(Font::systemFontOfSize(14), grey, TextAlignment::Left);
    time_ = label(Font::systemFontOfSize(16), Color{0, 0, 0, 1}, TextAlignment::Center);
    bpm_ = label(Font::systemFontOfSize(13), grey, TextAlignment::Center);
    updateSizes();
}

Rect MediaTableViewCell::contentFrame() {
    // The content view joins the cell once the cell is owned; until then it
    // covers the cell.
    if (weak_from_this().expired())
        return bounds();
    auto const& content = contentView();
    if (!labelsAdded_) {
        labelsAdded_ = true;
        content->setFrame(bounds());
        for (auto const& l : {title_, description_, time_, bpm_})
            content->addSubview(l);
    }
    return content->frame();
}

void MediaTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Called for its side effect: the constructor runs before the cell is owned, so the labels
    // could not be attached there.
    contentFrame();
}

void MediaTableViewCell::setSplitWidth(float width) {
    if (width == splitWidth_)
        return;
    splitWidth_ = width;
    updateSizes();
    // The split line is painted in drawRect, so moving the labels alone would leave it at the old
    // place.
    setNeedsDisplay();
}

// With a height of 50 the upper labels end at about 31.3, where the lower ones begin; those run to
// 51, one unit past the row.
void MediaTableViewCell::updateSizes() {
    Rect c = contentFrame();
    float const x0 = c.x(), h = c.height(), s = splitWidth_;
    title_->setFrame({x0 + 10, 0, s - 30, 2 * h / 3 - 3});
    description_->setFrame({x0 + 10, 2 * h / 3 - 2, s - 30, h / 3 + 3});
    time_->setFrame({s, 1, kColumnWidth, 2 * h / 3 - 3});
    bpm_->setFrame({s, 2 * h / 3 - 2, kColumnWidth, h / 3 + 3});
}

void MediaTableViewCell::centerTimeLabel() {
    Rect f = time_->frame();
    time_->setFrame({f.x(), f.y(), kColumnWidth, kRowHeight});
}

void MediaTableViewCell::drawRect(cairo_t* cr, Rect dirty) {
    TableViewCell::drawRect(cr, dirty);
    Rect c = contentFrame();
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
    cairo_set_line_width(cr, 0.25);
    cairo_move_to(cr, splitWidth_, c.y());
    cairo_line_to(cr, splitWidth_, c.maxY());
    cairo_stroke(cr);
}
