#pragma once
// One section of a described table: its title, its footer (a label measured
// to fit) and its rows in order.

#include "platform/ui/Label.h"
#include "widgets/tables/UXTableHelperSectionRow.h"

#include <memory>
#include <string>
#include <vector>

class UXTableHelperSections;

class UXTableHelperSection : public platform::ui::Object {
public:
    UXTableHelperSection();

    std::shared_ptr<UXTableHelperSectionRow> addRow(std::string const& title);
    void addTogglesGroupWithTitles(std::string const& name, std::vector<std::string> const& titles);
    std::shared_ptr<UXTableHelperSectionRow> addTogglesGroupItemWithTitleAndIndex(std::string const& name,
                                                                                  std::string const& title, int index);
    template <class T, class M>
    void setGroupActionTargetWithSelector(std::string const& name, std::shared_ptr<T> const& target, M selector) {
        for (auto const& r : rows)
            if (r->groupA == name) r->setGroupActionTargetWithSelector(target, selector);
    }
    // A member was touched: its group's selection, its table reloaded, then the group action.
    void touchedRowInTogglesGroup(std::shared_ptr<UXTableHelperSectionRow> row);
    // The member's own tap action: holds the row weakly, as it is the row's own.
    void touchedWeakRowInTogglesGroup(std::weak_ptr<UXTableHelperSectionRow> const& row);
    bool togglesGroupSetSelection(std::string const& name, int index);
    int getTogglesGroupSelection(std::string const& name) const;
    std::shared_ptr<UXTableHelperSectionRow> getRowWithReference(std::string const& ref) const;

    std::shared_ptr<platform::ui::View> footerView;
    std::shared_ptr<platform::ui::Label> footerLabel;
    int footerMoreHeight = 20;
    std::string footer;
    std::string title;
    std::vector<std::shared_ptr<UXTableHelperSectionRow>> rows;

    std::shared_ptr<UXTableHelperSections> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<UXTableHelperSections> p) { parent_ = std::move(p); }

private:
    std::weak_ptr<UXTableHelperSections> parent_;
};
