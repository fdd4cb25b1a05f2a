#pragma once
// What every screen of the sample browser has: the browser and its database
// (set by the browser, not owned), and the outlets of its layout file that
// all screens share: the bar, its back button, the title and the list, whose
// data source and delegate the screen is when it serves them.

#include "platform/ui/ViewController.h"

#include <memory>

namespace platform::ui {
class BarButtonItem;
class Control;
class Label;
class NavigationBar;
class TableView;
}  // namespace platform::ui
class DJSamplesDatabase;
class DJSB_MainViewController;

class DJSB_BrowserScreen : public platform::ui::ViewController {
public:
    using ViewController::ViewController;
    ~DJSB_BrowserScreen() override;

    // The back button's action.
    virtual void onBack() {}
    void onBack(platform::ui::Control&) { onBack(); }

    std::shared_ptr<platform::ui::TableView> const& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<platform::ui::TableView> v);
    std::shared_ptr<platform::ui::NavigationBar> const& navigationBar() const { return navigationBar_; }
    void setNavigationBar(std::shared_ptr<platform::ui::NavigationBar> v) { navigationBar_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& listTitle() const { return listTitle_; }
    void setListTitle(std::shared_ptr<platform::ui::Label> v) { listTitle_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& backButton() const { return backButton_; }
    void setBackButton(std::shared_ptr<platform::ui::BarButtonItem> v) { backButton_ = std::move(v); }
    // Lets go of every outlet.
    virtual void unlinkSubobjects();

    DJSamplesDatabase* database() const { return database_; }
    void setDatabase(DJSamplesDatabase* d) { database_ = d; }
    std::shared_ptr<DJSB_MainViewController> browserMainViewController() const { return browser_.lock(); }
    void setBrowserMainViewController(std::weak_ptr<DJSB_MainViewController> b) { browser_ = std::move(b); }

    // The shared outlets and the back action for layout files.
    static void registerLayoutClasses();

private:
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::NavigationBar> navigationBar_;
    std::shared_ptr<platform::ui::Label> listTitle_;
    std::shared_ptr<platform::ui::BarButtonItem> backButton_;
    DJSamplesDatabase* database_ = nullptr;
    std::weak_ptr<DJSB_MainViewController> browser_;
};
