#pragma once
// The browser's list of the nine pads of one bank. Choosing a pad opens the
// categories to pick its sample; when the sample comes back the pad takes a
// copy half a second later and its row blinks. The opened pad's row stays
// selected under the upper screens, reloads included, so the sample goes to
// the pad the user opened.

#include "platform/runloop/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace platform::ui {
class BarButtonItem;
class Control;
class Label;
class NavigationBar;
}  // namespace platform::ui
class DJSamplesBank;
class DJSamplesDatabase;
class DJSamplesEntry;
class DJSB_MainViewController;
class NXTimer;

class DJSB_PadsViewController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
public:
    using TableView = platform::ui::TableView;
    using IndexPath = platform::ui::IndexPath;
    static constexpr double kAssignDelay = 0.5;
    static constexpr double kBlinkInterval = 0.1;
    static constexpr int kBlinkPhases = 5;
    static constexpr platform::ui::Color kFilledText{0, 0, 0, 1};
    static constexpr platform::ui::Color kEmptyText{1.f / 3, 1.f / 3, 1.f / 3, 1};

    using ViewController::ViewController;
    ~DJSB_PadsViewController() override;

    void setBank(std::shared_ptr<DJSamplesBank> const& bank);
    std::shared_ptr<DJSamplesBank> bank() const { return bank_.lock(); }
    void assignSampleToCurrentPad(std::shared_ptr<DJSamplesEntry> entry);
    void delayedAssignToCurrentPath(std::shared_ptr<DJSamplesEntry> const& entry);
    // A write still waiting for its delay is done now (the browser closes).
    void performPendingAssign();
    bool hasPendingAssign() const { return pendingEntry_ != nullptr; }
    void blinkTick();
    void stopBlink();
    void onBack();
    void onBack(platform::ui::Control&) { onBack(); }
    // Reloads the rows, keeping the opened pad's row selected.
    void reloadList();
    // The pad the user opened, else none.
    std::optional<int> openedPad() const { return openedPad_; }

    int tableViewNumberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                                IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) override;
    int tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) override;

    std::shared_ptr<TableView> const& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<TableView> v);
    std::shared_ptr<platform::ui::NavigationBar> const& navigationBar() const { return navigationBar_; }
    void setNavigationBar(std::shared_ptr<platform::ui::NavigationBar> v) { navigationBar_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& listTitle() const { return listTitle_; }
    void setListTitle(std::shared_ptr<platform::ui::Label> v) { listTitle_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& backButton() const { return backButton_; }
    void setBackButton(std::shared_ptr<platform::ui::BarButtonItem> v) { backButton_ = std::move(v); }
    void unlinkSubobjects();

    DJSamplesDatabase* database() const { return database_; }
    void setDatabase(DJSamplesDatabase* d) { database_ = d; }
    std::shared_ptr<DJSB_MainViewController> browserMainViewController() const { return browser_.lock(); }
    void setBrowserMainViewController(std::weak_ptr<DJSB_MainViewController> b) { browser_ = std::move(b); }
    std::shared_ptr<NXTimer> const& blinkTimer() const { return blinkTimer_; }
    int blinkPhase() const { return blinkPhase_; }
    std::optional<IndexPath> blinkSelect() const { return blinkSelect_; }

    static void registerLayoutClasses();

private:
    void selectRow(std::optional<int> row);

    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<platform::ui::NavigationBar> navigationBar_;
    std::shared_ptr<platform::ui::Label> listTitle_;
    std::shared_ptr<platform::ui::BarButtonItem> backButton_;
    DJSamplesDatabase* database_ = nullptr;
    std::weak_ptr<DJSB_MainViewController> browser_;
    std::weak_ptr<DJSamplesBank> bank_;
    std::shared_ptr<NXTimer> blinkTimer_;
    int blinkPhase_ = 0;
    std::optional<IndexPath> blinkSelect_;
    std::optional<int> openedPad_;
    std::shared_ptr<DJSamplesEntry> pendingEntry_;
    std::shared_ptr<platform::runloop::Timer> pendingTimer_;
};
