/*
 * Holds the rows of one section and offers lookup by reference and single-choice groups over them.
 * Rows are owned here through shared_ptr, while the link upward is weak, so a section does not
 * keep its table description alive. Set the parent before adding rows, since titles are translated
 * through it as they are added. Add a group's members before giving the group its action, because
 * that call reaches just the rows present at the time.
 */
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
    // Keeps nothing for the group itself, so a member added later does not receive this target. An
    // unknown name changes nothing.
    template <class T, class M>
    void setGroupActionTargetWithSelector(std::string const& name, std::shared_ptr<T> const& target, M selector) {
        for (auto const& r : rows_)
            if (r->groupA() == name)
                r->setGroupActionTargetWithSelector(target, selector);
    }
    // A member was touched: its group's selection, its table reloaded, then the group action.
    void touchedRowInTogglesGroup(std::shared_ptr<UXTableHelperSectionRow> row);
    // The member's own tap action: holds the row weakly, as it is the row's own.
    void touchedWeakRowInTogglesGroup(std::weak_ptr<UXTableHelperSectionRow> const& row);
    bool togglesGroupSetSelection(std::string const& name, int index);
    // Returns -1 both for an unknown group and for one with nothing checked. If several members
    // are checked, the first in row order answers.
    int getTogglesGroupSelection(std::string const& name) const;
    std::shared_ptr<UXTableHelperSectionRow> getRowWithReference(std::string const& ref) const;

    std::shared_ptr<platform::ui::View> const& footerView() const { return footerView_; }
    void setFooterView(std::shared_ptr<platform::ui::View> v) { footerView_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& footerLabel() const { return footerLabel_; }
    void setFooterLabel(std::shared_ptr<platform::ui::Label> v) { footerLabel_ = std::move(v); }
    int footerMoreHeight() const { return footerMoreHeight_; }
    void setFooterMoreHeight(int v) { footerMoreHeight_ = v; }
    std::string const& footer() const { return footer_; }
    void setFooter(std::string v) { footer_ = std::move(v); }
    std::string const& title() const { return title_; }
    void setTitle(std::string v) { title_ = std::move(v); }
    std::vector<std::shared_ptr<UXTableHelperSectionRow>> const& rows() const { return rows_; }

    std::shared_ptr<UXTableHelperSections> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<UXTableHelperSections> p) { parent_ = std::move(p); }

private:
    std::shared_ptr<platform::ui::View> footerView_;
    std::shared_ptr<platform::ui::Label> footerLabel_;
    int footerMoreHeight_ = 20;
    std::string footer_;
    std::string title_;
    std::vector<std::shared_ptr<UXTableHelperSectionRow>> rows_;
    // Weak, because the sections object owns this one; a strong link would make a cycle and
    // neither would be freed.
    std::weak_ptr<UXTableHelperSections> parent_;
};
