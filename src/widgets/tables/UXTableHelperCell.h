#pragma once
// The builder's cells: plain table cells.

#include "platform/ui/TableViewCell.h"

class UXTableHelperCell : public platform::ui::TableViewCell {
public:
    using platform::ui::TableViewCell::TableViewCell;
};
