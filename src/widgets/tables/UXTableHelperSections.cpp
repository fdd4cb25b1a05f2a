/*
 * Creates sections and answers lookups across them. A new section gets its parent before its title
 * and footer, and its footer label is filled, measured and placed only when there is footer text.
 * Group and reference queries ask the sections in order and stop at the first that answers.
 */
#include "widgets/tables/UXTableHelperSections.h"

#include "platform/ui/Text.h"
#include "widgets/tables/UXTableHelper.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr float kFooterHeightLimit = 1000;
}

std::shared_ptr<UXTableHelperSection> UXTableHelperSections::addSectionWithFooterAndLocalize(
    std::string const& t, std::optional<std::string> const& footer, bool localize) {
    auto builder = parent();
    auto translate = [&](std::string const& s) { return localize && builder ? builder->localize(s) : s; };
    auto section = std::make_shared<UXTableHelperSection>();
    section->setParent(std::static_pointer_cast<UXTableHelperSections>(shared_from_this()));
    section->setTitle(translate(t));
    if (footer && !footer->empty()) {
        section->setFooter(translate(*footer));
        section->footerLabel()->setText(section->footer());
        // Without a builder the label is measured for a width of 290 and placed at x 20.
        float width = float(builder ? builder->preferredCellWidth() : 290);
        Size size = text::measure(section->footer(), section->footerLabel()->font(), width);
        // A measured height of 1200 becomes 1000, while the width is kept.
        size.height = std::min(size.height, kFooterHeightLimit);
        float x = float(builder ? builder->preferredFooterLabelOriginX() : 20);
        section->footerLabel()->setFrame({x, 10, size.width, size.height});
        section->footerView()->addSubview(section->footerLabel());
    }
    sections_.push_back(section);
    return section;
}

std::shared_ptr<UXTableHelperSectionRow> UXTableHelperSections::getRowWithReference(std::string const& ref) const {
    for (auto const& s : sections_)
        if (auto r = s->getRowWithReference(ref))
            return r;
    return nullptr;
}

bool UXTableHelperSections::togglesGroupSetSelection(std::string const& name, int index) {
    for (auto const& s : sections_)
        if (s->togglesGroupSetSelection(name, index))
            return true;
    return false;
}

int UXTableHelperSections::getTogglesGroupSelection(std::string const& name) const {
    // A -1 from one section just moves on to the next, so a group name used in two sections can
    // report a selection from the second, though togglesGroupSetSelection changes only the first.
    for (auto const& s : sections_)
        if (int i = s->getTogglesGroupSelection(name); i != -1)
            return i;
    return -1;
}
