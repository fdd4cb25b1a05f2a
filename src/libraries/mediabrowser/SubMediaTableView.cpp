/*
 * Supplies a screen-sized table as its own view, which is what lets tableView() cast it back, and
 * restores selectability before each appearance.
 */
#include "libraries/mediabrowser/SubMediaTableView.h"

#include "platform/ui/Screen.h"

using namespace platform::ui;

SubMediaTableView::SubMediaTableView(std::string title) { setTitle(std::move(title)); }

void SubMediaTableView::loadView() { setView(std::make_shared<TableView>(Screen::main().bounds())); }

std::shared_ptr<TableView> SubMediaTableView::tableView() { return std::static_pointer_cast<TableView>(view()); }

void SubMediaTableView::viewWillAppear(bool) { cellSelectable_ = true; }
