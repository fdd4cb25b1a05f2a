#pragma once
// One row of a table: a content view for the row's own views, a title and a
// detail label, an accessory at the right edge and, while its table edits, a
// delete button. Touches on the cell select its row through its table.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform::ui {

class Button;
class TableView;

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };

namespace TableViewCellAccessory {
constexpr int None = 0;
constexpr int DisclosureIndicator = 1;
constexpr int DetailDisclosureButton = 2;
constexpr int Checkmark = 3;
}  // namespace TableViewCellAccessory

namespace TableViewCellEditingStyle {
constexpr int None = 0;
constexpr int Delete = 1;
constexpr int Insert = 2;
}  // namespace TableViewCellEditingStyle

namespace TableViewCellSelectionStyle {
constexpr int None = 0;
constexpr int Blue = 1;
constexpr int Gray = 2;
}  // namespace TableViewCellSelectionStyle

class TableViewCell : public View {
public:
    // Width the accessory takes from the content view.
    static constexpr float kAccessoryWidth = 30;
    static constexpr float kDeleteButtonWidth = 64;
    static constexpr float kTextInset = 10;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return style_; }
    std::string const& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<View> const& contentView() { return attach(), content_; }
    std::shared_ptr<Label> const& textLabel() { return attach(), text_; }
    std::shared_ptr<Label> const& detailTextLabel() { return attach(), detail_; }
    // At the left edge, as wide as the row is high, when it has an image.
    std::shared_ptr<ImageView> const& imageView() { return attach(), image_; }

    int accessoryType() const { return accessory_; }
    void setAccessoryType(int type);
    int editingStyle() const { return editingStyle_; }
    void setEditingStyle(int style);
    int selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(int style) { selectionStyle_ = style, setNeedsDisplay(); }
    bool isSelected() const { return selected_; }
    void setSelected(bool on, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    bool showsDeleteButton() const { return deleteButton_ != nullptr; }
    void setShowsDeleteButton(bool on);
    std::shared_ptr<Button> const& deleteButton() const { return deleteButton_; }
    // Where the accessory is drawn, in the cell's bounds.
    Rect accessoryRect() const;

    // Before the table hands the cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void drawRect(cairo_t* cr, Rect dirty) override;
    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;

private:
    friend class TableView;
    TableView* table() const;
    // Subviews join once the cell is owned (not from the constructor).
    void attach();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> content_;
    std::shared_ptr<Label> text_, detail_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<Button> deleteButton_;
    int accessory_ = TableViewCellAccessory::None;
    int editingStyle_ = TableViewCellEditingStyle::None;
    int selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false, highlighted_ = false, attached_ = false;
};

}  // namespace platform::ui
