/*
 * Ties a row controller's life to its cell's, so that a cell taken from the table's pool brings
 * its controller back with it.
 */
#pragma once
// A list cell: owns the row controller that draws it.

#include "platform/ui/TableViewCell.h"

#include <memory>

class UXCustomTableElementViewController;

class UXCustomTableCell : public platform::ui::TableViewCell {
public:
    using platform::ui::TableViewCell::TableViewCell;

    std::shared_ptr<UXCustomTableElementViewController> const& elementViewController() const { return controller_; }
    void setElementViewController(std::shared_ptr<UXCustomTableElementViewController> c) { controller_ = std::move(c); }

private:
    // The controller points back only weakly, so the two don't keep each other alive.
    std::shared_ptr<UXCustomTableElementViewController> controller_;
};
