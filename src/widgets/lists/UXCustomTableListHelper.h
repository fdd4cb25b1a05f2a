#pragma once
// A one-section table in which every row on screen is drawn by a view
// controller of its own, loaded from the layout file named after its class.
// The list holds the selection (one row or none) and the row controllers
// draw it. Main thread only.

#include "platform/ui/Object.h"
#include "platform/ui/TableView.h"
#include "widgets/lists/UXCustomTableCell.h"
#include "widgets/lists/UXCustomTableElementViewController.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UXCustomTableListHelperDelegate {
public:
    virtual ~UXCustomTableListHelperDelegate() = default;
    virtual void onHelperSelectionChanged() = 0;
    // Whether getViewControllerForElement is to be asked.
    virtual bool respondsToGetViewControllerClassForElement() const { return false; }
    virtual std::optional<std::string> getViewControllerClassForElement(int) { return std::nullopt; }
};

class UXCustomTableListHelper : public platform::ui::Object,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
public:
    UXCustomTableListHelper();
    ~UXCustomTableListHelper() override;
    static std::shared_ptr<UXCustomTableListHelper> helper();
    // Makes the list, its "tableView" outlet and the table known to layout files.
    static void registerLayoutClasses();

    void setTableView(std::shared_ptr<platform::ui::TableView> table);
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_.lock(); }
    int count() const { return count_; }
    void setCount(int count);
    std::shared_ptr<platform::ui::Object> commonID() const { return commonID_.lock(); }
    void setCommonID(std::weak_ptr<platform::ui::Object> id) { commonID_ = std::move(id); }
    std::string const& commonViewControllerName() const { return commonViewControllerName_; }
    void setCommonViewControllerName(std::string name) { commonViewControllerName_ = std::move(name); }
    // Not owned: the delegate is usually the screen that owns the list.
    std::shared_ptr<UXCustomTableListHelperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UXCustomTableListHelperDelegate> d) { delegate_ = std::move(d); }
    std::vector<std::any> const& arrayForElements() const { return arrayForElements_; }
    void setArrayForElements(std::vector<std::any> a) { arrayForElements_ = std::move(a); }
    int selected() const { return selected_; }
    std::string const& reuseCellIdentifier() const { return reuseCellIdentifier_; }
    float cellHeight() const { return cellHeight_; }

    // -1 for none; an index of no row is ignored.
    void setSelectedNoAction(int index);
    void setSelected(int index);
    void showSelection();
    void showSelectionAnimated();
    std::shared_ptr<UXCustomTableElementViewController> getViewControllerForIndex(int index) const;
    std::shared_ptr<UXCustomTableElementViewController> getViewControllerForCell(UXCustomTableCell const& cell) const;
    void reloadCellForIndex(int index);
    void reloadVisibleItems();
    // An index of no row is ignored.
    void updateCountByDeletingIndex(int index);
    // Before every reload by setCount; nothing to forget here.
    virtual void invalidateCellViewControllers() {}

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath path) override;
    float tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

private:
    bool setSelectedIfRow(int index);
    // A row controller of a registered class, its view loaded; else null.
    std::shared_ptr<UXCustomTableElementViewController> makeController(std::string const& className) const;

    float cellHeight_ = 0;
    std::string reuseCellIdentifier_;
    std::string commonViewControllerName_;
    std::weak_ptr<platform::ui::TableView> tableView_;
    int count_ = 0;
    std::weak_ptr<platform::ui::Object> commonID_;
    int selected_ = -1;
    std::weak_ptr<UXCustomTableListHelperDelegate> delegate_;
    std::vector<std::any> arrayForElements_;
};
