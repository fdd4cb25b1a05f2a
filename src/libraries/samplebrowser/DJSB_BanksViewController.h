#pragma once
// The lowest screen of the sample browser: the factory or the user banks.
// Choosing a bank puts it in the browser's slot and closes the browser; user
// banks are added, renamed and deleted here and their pads opened. Saving is
// left to the browser's close.

#include "libraries/samplebrowser/DJSB_TableViewCell.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class BarButtonItem;
class Control;
class Label;
class NavigationBar;
class SegmentedControl;
}  // namespace platform::ui
class DJSamplesBank;
class DJSamplesBanksGroup;
class DJSamplesDatabase;
class DJSB_MainViewController;

class DJSB_BanksViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public DJSB_TableViewCellDelegate,
                                 public platform::ui::TableViewDelegate {
public:
    using TableView = platform::ui::TableView;
    using IndexPath = platform::ui::IndexPath;
    static constexpr double kReloadAfterRename = 0.5;

    using ViewController::ViewController;
    ~DJSB_BanksViewController() override;

    void viewDidLoad() override;
    void onSegmentedButton();
    void onEditToggle();
    void onAddBank();
    // Answers whether the field editor closes.
    bool doAddBank(std::string name);
    bool doEditBank(std::string name);
    void onCloseBrowser();
    // The same, as the layout file's actions.
    void onSegmentedButton(platform::ui::Control&) { onSegmentedButton(); }
    void onEditToggle(platform::ui::Control&) { onEditToggle(); }
    void onAddBank(platform::ui::Control&) { onAddBank(); }
    void onCloseBrowser(platform::ui::Control&) { onCloseBrowser(); }
    void updateDefaultRawSelected();
    void updateButtons();
    void updateMoreInfo();
    void doUnselect();
    void reloadList();
    // The group the segment picks.
    DJSamplesBanksGroup& shownGroup() const;

    int tableViewNumberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                                IndexPath path) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, int style, IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView& table, IndexPath path) override;
    int tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) override;

    // Outlets.
    std::shared_ptr<TableView> const& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<TableView> v);
    std::shared_ptr<platform::ui::NavigationBar> const& navigationBar() const { return navigationBar_; }
    void setNavigationBar(std::shared_ptr<platform::ui::NavigationBar> v) { navigationBar_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& editToggle() const { return editToggle_; }
    void setEditToggle(std::shared_ptr<platform::ui::BarButtonItem> v) { editToggle_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& addBankButton() const { return addBankButton_; }
    void setAddBankButton(std::shared_ptr<platform::ui::BarButtonItem> v) { addBankButton_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& backButton() const { return backButton_; }
    void setBackButton(std::shared_ptr<platform::ui::BarButtonItem> v) { backButton_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& listTitle() const { return listTitle_; }
    void setListTitle(std::shared_ptr<platform::ui::Label> v) { listTitle_ = std::move(v); }
    std::shared_ptr<platform::ui::SegmentedControl> const& segmentedButtons() const { return segmentedButtons_; }
    void setSegmentedButtons(std::shared_ptr<platform::ui::SegmentedControl> v) { segmentedButtons_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& moreInfo() const { return moreInfo_; }
    void setMoreInfo(std::shared_ptr<platform::ui::Label> v) { moreInfo_ = std::move(v); }
    void unlinkSubobjects();

    // Set by the browser, not owned.
    DJSamplesDatabase* database() const { return database_; }
    void setDatabase(DJSamplesDatabase* d) { database_ = d; }
    std::shared_ptr<DJSB_MainViewController> browserMainViewController() const { return browser_.lock(); }
    void setBrowserMainViewController(std::weak_ptr<DJSB_MainViewController> b) { browser_ = std::move(b); }
    bool isRowEditing() const { return isRowEditing_; }
    std::shared_ptr<DJSamplesBank> defaultBank() const { return defaultBank_.lock(); }

    // The layout file's classes, outlets and actions.
    static void registerLayoutClasses();

private:
    int segment() const;
    std::shared_ptr<DJSamplesBank> bankAtRow(int row) const;
    void presentNameEditor(std::string const& text, bool renaming);

    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<platform::ui::NavigationBar> navigationBar_;
    std::shared_ptr<platform::ui::BarButtonItem> editToggle_, addBankButton_, backButton_;
    std::shared_ptr<platform::ui::Label> listTitle_, moreInfo_;
    std::shared_ptr<platform::ui::SegmentedControl> segmentedButtons_;
    DJSamplesDatabase* database_ = nullptr;
    std::weak_ptr<DJSB_MainViewController> browser_;
    bool isRowEditing_ = false;
    std::weak_ptr<DJSamplesBank> defaultBank_;  // the slot's bank at load
};
