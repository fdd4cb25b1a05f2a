#pragma once
// A song row of the music picker: title and "album - artist" on the left,
// the time over the tempo in a column that starts at the split width, with
// a thin grey line at the split.

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class MediaTableViewCell : public platform::ui::TableViewCell {
public:
    static constexpr float kRowHeight = 50;
    static constexpr float kColumnWidth = 80;

    MediaTableViewCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier, float splitWidth);

    float getSplitWidth() const { return splitWidth_; }
    // Lays the labels out again when the value changes.
    void setSplitWidth(float width);
    // The standard frames of the four labels.
    void updateSizes();
    // The time label over the whole row's height, so its text sits in the middle.
    void centerTimeLabel();

    std::shared_ptr<platform::ui::Label> const& titleLabel() const { return title_; }
    std::shared_ptr<platform::ui::Label> const& descriptionLabel() const { return description_; }
    std::shared_ptr<platform::ui::Label> const& timeLabel() const { return time_; }
    std::shared_ptr<platform::ui::Label> const& bpmLabel() const { return bpm_; }

    void drawRect(cairo_t* cr, platform::ui::Rect dirty) override;
    void layoutSubviews() override;

private:
    platform::ui::Rect contentFrame();

    bool labelsAdded_ = false;
    float splitWidth_;
    std::shared_ptr<platform::ui::Label> title_, description_, time_, bpm_;
};
