/*
 * Takes the content size from the first child alone on load; with no children it stays untouched.
 */
#include "widgets/views/UXScrollView.h"

#include "platform/ui/LayoutLoader.h"

void UXScrollView::awakeFromNib() {
    ScrollView::awakeFromNib();
    if (!subviews().empty())
        setContentSize(subviews().front()->frame().size);
}

void UXScrollView::registerLayoutClass() { platform::ui::LayoutRegistry::registerClass<UXScrollView>("UXScrollView"); }
