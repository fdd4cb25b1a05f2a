#pragma once
// Base of a list's row controllers. Its view comes from the layout file named
// after its registered class; it refers to its cell, table, list and owner
// without owning them.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <any>
#include <memory>
#include <optional>

class UXCustomTableCell;
class UXCustomTableListHelper;

class UXCustomTableElementViewController : public platform::ui::ViewController {
public:
    using platform::ui::ViewController::ViewController;

    int elementIndex() const { return elementIndex_; }
    void setElementIndex(int i) { elementIndex_ = i; }
    std::shared_ptr<UXCustomTableCell> cell() const { return cell_.lock(); }
    void setCell(std::weak_ptr<UXCustomTableCell> c) { cell_ = std::move(c); }
    std::shared_ptr<platform::ui::TableView> parentTable() const { return parentTable_.lock(); }
    void setParentTable(std::weak_ptr<platform::ui::TableView> t) { parentTable_ = std::move(t); }
    std::optional<platform::ui::IndexPath> cellPath() const { return cellPath_; }
    void setCellPath(std::optional<platform::ui::IndexPath> p) { cellPath_ = p; }
    std::shared_ptr<platform::ui::Object> commonID() const { return commonID_.lock(); }
    void setCommonID(std::weak_ptr<platform::ui::Object> id) { commonID_ = std::move(id); }
    std::shared_ptr<UXCustomTableListHelper> helper() const { return helper_.lock(); }
    void setHelper(std::weak_ptr<UXCustomTableListHelper> h) { helper_ = std::move(h); }

    // After the controller was bound to a row, each time its cell is handed out.
    virtual void elementDidLoad() {}
    // The row is to be refreshed in place.
    virtual void elementDidReload() { elementDidLoad(); }
    // The row became or stopped being the selected one.
    virtual void cellDidChangeSelect() { elementDidReload(); }

    bool isSelected() const;
    // Selects this row on the list, telling the list's delegate.
    void selectCell();
    // Its element of the list's array; empty when there is none.
    std::any elementArrayObject() const;

private:
    int elementIndex_ = 0;
    std::weak_ptr<UXCustomTableCell> cell_;
    std::weak_ptr<platform::ui::TableView> parentTable_;
    std::optional<platform::ui::IndexPath> cellPath_;
    std::weak_ptr<platform::ui::Object> commonID_;
    std::weak_ptr<UXCustomTableListHelper> helper_;
};
