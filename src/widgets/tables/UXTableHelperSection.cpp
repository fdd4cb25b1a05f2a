/*
 * Creates a section's rows and runs its toggle groups, in which rows share a groupA name and a
 * checkmark marks the choice. A tap on a member runs touchedWeakRowInTogglesGroup, then
 * touchedRowInTogglesGroup, which moves the checkmark, reloads the table and performs the group
 * action. The selection lives in the rows' accessory types, with no separate field to keep in
 * step. The section must already be owned by a shared_ptr when rows are added, as each row gets a
 * link back to it.
 */
#include "widgets/tables/UXTableHelperSection.h"

#include "widgets/tables/UXTableHelper.h"

using namespace platform::ui;

namespace {

// Gives the text back unchanged while the section has no path up to a builder. addRow translates
// just once, so attach the section before adding rows.
std::string localized(UXTableHelperSection const& section, std::string const& text) {
    auto sections = section.parent();
    auto builder = sections ? sections->parent() : nullptr;
    return builder ? builder->localize(text) : text;
}

}  // namespace

UXTableHelperSection::UXTableHelperSection() {
    footerView_ = std::make_shared<View>();
    footerLabel_ = std::make_shared<Label>();
    footerLabel_->setFont(Font::systemFontOfSize(13));
    footerLabel_->setTextColor(Color{0.33f, 0.33f, 0.33f, 1});
    footerLabel_->setBackgroundColor(std::nullopt);
    footerLabel_->setTextAlignment(TextAlignment::Left);
    footerLabel_->setNumberOfLines(0);
}

std::shared_ptr<UXTableHelperSectionRow> UXTableHelperSection::addRow(std::string const& t) {
    auto row = std::make_shared<UXTableHelperSectionRow>();
    row->setTitle(localized(*this, t));
    row->setParent(std::static_pointer_cast<UXTableHelperSection>(shared_from_this()));
    rows_.push_back(row);
    return row;
}

void UXTableHelperSection::addTogglesGroupWithTitles(std::string const& name, std::vector<std::string> const& titles) {
    for (std::size_t i = 0; i < titles.size(); ++i)
        addTogglesGroupItemWithTitleAndIndex(name, titles[i], int(i));
}

std::shared_ptr<UXTableHelperSectionRow> UXTableHelperSection::addTogglesGroupItemWithTitleAndIndex(
    std::string const& name, std::string const& t, int index) {
    auto row = addRow(t);
    row->setAccessoryType(TableViewCellAccessory::None);
    row->setGroupA(name);
    row->setGroupIndex(index);
    // The row is its own action's object: held weakly, or it would own itself.
    row->action().setTargetWithActionWithObject(std::static_pointer_cast<UXTableHelperSection>(shared_from_this()),
                                                &UXTableHelperSection::touchedWeakRowInTogglesGroup,
                                                std::any(std::weak_ptr<UXTableHelperSectionRow>(row)));
    return row;
}

void UXTableHelperSection::touchedWeakRowInTogglesGroup(std::weak_ptr<UXTableHelperSectionRow> const& row) {
    if (auto r = row.lock())
        touchedRowInTogglesGroup(r);
}

void UXTableHelperSection::touchedRowInTogglesGroup(std::shared_ptr<UXTableHelperSectionRow> row) {
    if (!row || !row->groupA())
        return;
    togglesGroupSetSelection(*row->groupA(), row->groupIndex());
    if (auto sections = parent())
        if (auto table = sections->reference())
            table->reloadData();
    // Comes last, so a handler that asks getTogglesGroupSelection already gets the new index.
    if (row->groupAction().target() && row->groupAction().action())
        row->groupAction().performCall();
}

// An index no member has clears the whole group and still returns true; false means the section
// has no such group. With members 0, 1 and 2, index 1 leaves the checkmark on the second alone.
bool UXTableHelperSection::togglesGroupSetSelection(std::string const& name, int index) {
    bool matched = false;
    for (auto const& r : rows_) {
        if (r->groupA() != name)
            continue;
        matched = true;
        r->setAccessoryType(r->groupIndex() == index ? TableViewCellAccessory::Checkmark
                                                     : TableViewCellAccessory::None);
        r->setReloadViews(true);
    }
    return matched;
}

int UXTableHelperSection::getTogglesGroupSelection(std::string const& name) const {
    for (auto const& r : rows_)
        if (r->groupA() == name && r->accessoryType() == TableViewCellAccessory::Checkmark)
            return r->groupIndex();
    return -1;
}

// A row without a ref holds an empty optional and matches no string, not even an empty one. Of
// duplicates, the first added wins.
std::shared_ptr<UXTableHelperSectionRow> UXTableHelperSection::getRowWithReference(std::string const& ref) const {
    for (auto const& r : rows_)
        if (r->ref() == ref)
            return r;
    return nullptr;
}
