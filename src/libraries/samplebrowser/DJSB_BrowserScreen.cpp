/*
 * Holds the outlets that the sample browser's screens have in common and ties the table to the
 * screen. Setting the table does more than store it: the screen becomes its data source and
 * delegate, each only if it implements that interface.
 */
#include "libraries/samplebrowser/DJSB_BrowserScreen.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

DJSB_BrowserScreen::~DJSB_BrowserScreen() = default;

void DJSB_BrowserScreen::registerLayoutClasses() {
    using Self = DJSB_BrowserScreen;
    // The table class may already be registered, so it is added only when absent.
    if (!LayoutRegistry::hasClass("TableView"))
        LayoutRegistry::registerClass<TableView>("TableView");
    LayoutRegistry::registerOutlet<Self, TableView>("tableView", &Self::setTableView);
    LayoutRegistry::registerOutlet<Self, NavigationBar>("navigationBar", &Self::setNavigationBar);
    LayoutRegistry::registerOutlet<Self, Label>("listTitle", &Self::setListTitle);
    LayoutRegistry::registerOutlet<Self, BarButtonItem>("backButton", &Self::setBackButton);
    LayoutRegistry::registerAction<Self>("onBack", &Self::onBack);
}

void DJSB_BrowserScreen::setTableView(std::shared_ptr<TableView> v) {
    tableView_ = std::move(v);
    if (!tableView_)
        return;
    // Needs a shared_ptr to own the screen already, so a table cannot be set from a constructor.
    auto self = shared_from_this();
    if (auto source = std::dynamic_pointer_cast<TableViewDataSource>(self))
        tableView_->setDataSource(source);
    if (auto delegate = std::dynamic_pointer_cast<TableViewDelegate>(self))
        tableView_->setTableDelegate(delegate);
}

// Only the outlets go; the database and the browser stay set.
void DJSB_BrowserScreen::unlinkSubobjects() {
    tableView_.reset();
    navigationBar_.reset();
    listTitle_.reset();
    backButton_.reset();
}
