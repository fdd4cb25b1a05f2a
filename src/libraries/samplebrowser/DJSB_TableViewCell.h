#pragma once
// The plain row of the browser's bank, category and shared folder lists: the
// platform cell with three row buttons, all hidden until a screen shows the
// ones it uses. A button's event reaches the table's delegate 0.01 s later,
// and only when the delegate answers that call.

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>

namespace platform::ui {
class Button;
}
class UXRowButton;

// What a table's delegate may answer of the row buttons.
class DJSB_TableViewCellDelegate {
public:
    virtual ~DJSB_TableViewCellDelegate() = default;
    virtual void tableViewDeleteIndexPath(platform::ui::TableView&, platform::ui::IndexPath) {}
    virtual void tableViewPlayIndexPath(platform::ui::TableView&, platform::ui::IndexPath) {}
    virtual void tableViewExportIndexPath(platform::ui::TableView&, platform::ui::IndexPath) {}
    virtual bool answersTableViewDeleteIndexPath() const { return false; }
    virtual bool answersTableViewPlayIndexPath() const { return false; }
    virtual bool answersTableViewExportIndexPath() const { return false; }
};

class DJSB_TableViewCell : public platform::ui::TableViewCell {
public:
    using IndexPath = platform::ui::IndexPath;
    using TableView = platform::ui::TableView;
    static constexpr const char* kIdentifier = "Cell";
    static constexpr double kForwardDelay = 0.01;

    explicit DJSB_TableViewCell(std::string identifier = kIdentifier);

    // A free cell of the table, else a new one as wide as the table and as
    // high as its rows; its table and row set each time.
    static std::shared_ptr<DJSB_TableViewCell> initOrReuseForTableViewForIndexPath(TableView& table, IndexPath path);
    // The buttons are placed from the size the cell is made at.
    static std::shared_ptr<DJSB_TableViewCell> initDJSBCellWithIdentifier(std::string const& identifier,
                                                                          platform::ui::Size size = {320, 44});

    std::shared_ptr<TableView> rowTableView() const { return rowTableView_.lock(); }
    void setRowTableView(std::weak_ptr<TableView> table) { rowTableView_ = std::move(table); }
    IndexPath rowIndexPath() const { return rowIndexPath_; }
    void setRowIndexPath(IndexPath path) { rowIndexPath_ = path; }
    std::shared_ptr<UXRowButton> const& rowPlayButton() const { return rowPlayButton_; }
    std::shared_ptr<platform::ui::Button> const& rowExportButton() const { return rowExportButton_; }
    std::shared_ptr<platform::ui::Button> const& rowDeleteButton() const { return rowDeleteButton_; }

    // The buttons' events.
    void onRowDelete();
    void onRowPlay();
    void onRowExport();

private:
    enum class Call { Delete, Play, Export };
    void makeButtons();
    void forwardLater(Call call);
    void forward(Call call);

    std::weak_ptr<TableView> rowTableView_;  // the table holds the cell
    IndexPath rowIndexPath_;
    std::shared_ptr<UXRowButton> rowPlayButton_;
    std::shared_ptr<platform::ui::Button> rowExportButton_, rowDeleteButton_;
};
