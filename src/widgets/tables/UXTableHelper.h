/*
 * A table is described first and shown afterwards: newTableViewWithTitle makes the table, its
 * controller and an entry, the caller fills the entry with sections and rows, and a push brings
 * the controller on screen. From then on the table sends its questions here, with itself as the
 * argument that selects the entry. The helper must be owned by a shared_ptr before the first table
 * is added, since entries and tables are handed a pointer obtained from it.
 */
#pragma once
// Settings-style tables built from a description: sections, rows made into
// controls, toggle groups and actions. The builder answers the data source
// and delegate questions of every table it describes and lays out each cell
// from its row. Main thread only.

#include "foundation/timers/NXTargetAction.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "widgets/tables/UXTableHelperCell.h"
#include "widgets/tables/UXTableHelperSections.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One helper can serve several tables at once, and searches by field, reference or toggle group
// reach across all of them.
class UXTableHelper : public platform::ui::Object,
                      public platform::ui::TableViewDataSource,
                      public platform::ui::TableViewDelegate {
public:
    // The desktop shows the phone's screen; the tablet layout widths stay
    // for a tablet idiom.
    explicit UXTableHelper(bool tabletIdiom = false);

    // Drops the descriptions only; the localizer, the navigation controller, the current table and
    // the preferred style stay.
    void clearAll();
    // The translator: one string in, the translated string out.
    template <class T, class M>
    void setLocalizerWithSelector(std::shared_ptr<T> const& target, M selector) {
        localizer_.setTargetWithAction(target, selector);
    }
    std::string localize(std::string const& text) const;

    // Fill the returned entry after this call: sections that the table had before are removed by
    // it.
    std::shared_ptr<UXTableHelperSections> addForTable(std::shared_ptr<platform::ui::TableView> const& table);
    std::shared_ptr<UXTableHelperSections> addForTableWithTitle(std::shared_ptr<platform::ui::TableView> const& table,
                                                                std::string const& title);
    // Not const, because a match found in the list becomes the remembered entry.
    std::shared_ptr<UXTableHelperSections> getSectionsForTableView(platform::ui::TableView const* table);
    // Empties the description but keeps the table registered, so it can be filled again through
    // the same entry.
    void cleanForTable(platform::ui::TableView const* table);
    // Reads the preferred style and the navigation controller at the moment of the call, so both
    // have to be set earlier.
    std::shared_ptr<platform::ui::TableView> newTableViewWithTitle(std::string const& title);
    std::shared_ptr<platform::ui::ViewController> viewControllerForTable(platform::ui::TableView const* table);
    // Does nothing without a navigation controller or when the table has no view controller.
    void navigationAnimatedPushTable(platform::ui::TableView const* table);
    void navigationAnimatedPushCurrentTable();
    void updateCurrentTableViewTitle();

    std::shared_ptr<UXTableHelperSectionRow> getRowWithReference(std::string const& ref);
    std::optional<platform::ui::IndexPath> indexPathForRow(UXTableHelperSectionRow const& row) const;
    std::shared_ptr<UXTableHelperSectionRow> getResponderRow() const;
    std::shared_ptr<UXTableHelperSectionRow> getRowForField(platform::ui::TextField const* field) const;
    // Returns the row itself when no later field accepts input; comparing the result with the
    // argument shows that the end was reached.
    std::shared_ptr<UXTableHelperSectionRow> getNextResponderRow(
        std::shared_ptr<UXTableHelperSectionRow> const& row) const;
    void togglesGroupSetSelection(std::string const& name, int index);
    // -1 when no table reports a selection for that name.
    int getTogglesGroupSelection(std::string const& name) const;

    void alignRightObjectInCellForRow(platform::ui::View& view, platform::ui::TableViewCell const& cell,
                                      UXTableHelperSectionRow const& row) const;
    void alignRightObjectExpandInCellForRow(platform::ui::View& view, platform::ui::TableViewCell const& cell,
                                            UXTableHelperSectionRow const& row) const;
    void alignCenterObjectInCellForRow(platform::ui::View& view, platform::ui::TableViewCell const& cell,
                                       UXTableHelperSectionRow const& row) const;

    std::vector<std::shared_ptr<UXTableHelperSections>> const& tables() const { return tables_; }
    std::shared_ptr<platform::ui::NavigationController> const& navigationController() const { return navigation_; }
    void setNavigationController(std::shared_ptr<platform::ui::NavigationController> n) { navigation_ = std::move(n); }
    std::shared_ptr<platform::ui::TableView> const& currentTableView() const { return currentTableView_; }
    int preferredTableViewStyle() const { return preferredTableViewStyle_; }
    // 1 is passed on as it is and any other value counts as 0. Tables that already exist keep
    // their style.
    void setPreferredTableViewStyle(int style) { preferredTableViewStyle_ = style; }
    int preferredCellWidth() const { return preferredCellWidth_; }
    int preferredLabelWidth() const { return preferredLabelWidth_; }
    int preferredFooterLabelOriginX() const { return preferredFooterLabelOriginX_; }

    // The common look-up of a row; null outside the description.
    std::shared_ptr<UXTableHelperSectionRow> tableViewGetStructRowForIndexPath(platform::ui::TableView& table,
                                                                               platform::ui::IndexPath path);

    int numberOfSectionsInTableView(platform::ui::TableView&) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView&, int section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::View> tableViewViewForFooterInSection(platform::ui::TableView&, int section) override;
    float tableViewHeightForFooterInSection(platform::ui::TableView&, int section) override;
    float tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath path) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath path) override;
    int tableViewEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath path) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, int style,
                                                      platform::ui::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath path) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(platform::ui::TableView&,
                                                           platform::ui::IndexPath path) override;

private:
    // Null for an unknown table or a section out of range.
    std::shared_ptr<UXTableHelperSection> sectionAt(platform::ui::TableView& table, int section);
    void layoutCell(UXTableHelperCell& cell, UXTableHelperSectionRow& row, platform::ui::TableView& table);
    template <class F>
    void forEachRow(F f) const;

    // In the order of registration, which is also the order of searches across tables.
    std::vector<std::shared_ptr<UXTableHelperSections>> tables_;
    // Only compared and never dereferenced, so it may outlast the table it points to.
    platform::ui::TableView const* lastRef_ = nullptr;
    // Weak, so that remembering an entry does not keep it alive.
    std::weak_ptr<UXTableHelperSections> lastSections_;
    NXTargetAction localizer_;
    std::shared_ptr<platform::ui::NavigationController> navigation_;
    int preferredTableViewStyle_ = 0;
    // The last table made by newTableViewWithTitle; addForTable leaves it as it is.
    std::shared_ptr<platform::ui::TableView> currentTableView_;
    // Fixed by the idiom in the constructor, 390 or 290. Right and centre alignment measure from
    // it, not from the cell's real width.
    int preferredCellWidth_;
    // What remains of the cell width is given to expanded controls: 290 - 160 = 130.
    int preferredLabelWidth_ = 160;
    int preferredFooterLabelOriginX_;
};
