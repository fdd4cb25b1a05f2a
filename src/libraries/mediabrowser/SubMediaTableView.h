#pragma once
// One level of the picker below its root list: a plain table that shows the
// query model's current list through the root list.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class SubMediaTableView : public platform::ui::ViewController {
public:
    explicit SubMediaTableView(std::string title);

    std::shared_ptr<platform::ui::TableView> tableView();
    bool cellSelectable() const { return cellSelectable_; }
    void setCellSelectable(bool on) { cellSelectable_ = on; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    bool cellSelectable_ = true;
};
