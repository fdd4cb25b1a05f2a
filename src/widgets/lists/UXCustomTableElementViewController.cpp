/*
 * Answers questions about a row through a weak link to the list, so once the list is gone nothing
 * is selected and no element is found.
 */
#include "widgets/lists/UXCustomTableElementViewController.h"

#include "widgets/lists/UXCustomTableListHelper.h"

bool UXCustomTableElementViewController::isSelected() const {
    auto h = helper();
    return h && h->selected() == elementIndex_;
}

void UXCustomTableElementViewController::selectCell() {
    if (auto h = helper())
        h->setSelected(elementIndex_);
}

std::any UXCustomTableElementViewController::elementArrayObject() const {
    auto h = helper();
    // The list's array is set apart from its count, so a row may lack an element.
    if (!h || elementIndex_ < 0 || std::size_t(elementIndex_) >= h->arrayForElements().size())
        return {};
    return h->arrayForElements()[std::size_t(elementIndex_)];
}
