#pragma once
// The lowest screen of the sample browser: the factory or the user banks.
// Choosing a bank puts it in the browser's slot and closes the browser; user
// banks are added, renamed and deleted here and their pads opened. Saving is
// left to the browser's close.

#include "libraries/samplebrowser/DJSB_BrowserScreen.h"
#include "libraries/samplebrowser/DJSB_TableViewCell.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace platform::ui {
class SegmentedControl;
}
class DJSamplesBank;
class DJSamplesBanksGroup;

class DJSB_BanksViewController : public DJSB_BrowserScreen,
                                 public platform::ui::TableViewDataSource,
                                 public DJSB_TableViewCellDelegate,
                                 public platform::ui::TableViewDelegate {
public:
    using TableView = platform::ui::TableView;
    using IndexPath = platform::ui::IndexPath;
    static constexpr double kReloadAfterRename = 0.5;

    using DJSB_BrowserScreen::DJSB_BrowserScreen;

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

    // Outlets beside the shared ones (the back button closes the browser).
    std::shared_ptr<platform::ui::BarButtonItem> const& editToggle() const { return editToggle_; }
    void setEditToggle(std::shared_ptr<platform::ui::BarButtonItem> v) { editToggle_ = std::move(v); }
    std::shared_ptr<platform::ui::BarButtonItem> const& addBankButton() const { return addBankButton_; }
    void setAddBankButton(std::shared_ptr<platform::ui::BarButtonItem> v) { addBankButton_ = std::move(v); }
    std::shared_ptr<platform::ui::SegmentedControl> const& segmentedButtons() const { return segmentedButtons_; }
    void setSegmentedButtons(std::shared_ptr<platform::ui::SegmentedControl> v) { segmentedButtons_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& moreInfo() const { return moreInfo_; }
    void setMoreInfo(std::shared_ptr<platform::ui::Label> v) { moreInfo_ = std::move(v); }
    void unlinkSubobjects() override;

    bool isRowEditing() const { return isRowEditing_; }
    std::shared_ptr<DJSamplesBank> defaultBank() const { return defaultBank_.lock(); }

    // The layout file's classes, outlets and actions.
    static void registerLayoutClasses();

private:
    int segment() const;
    std::shared_ptr<DJSamplesBank> bankAtRow(int row) const;
    void presentNameEditor(std::string const& text, bool renaming);

    std::shared_ptr<platform::ui::BarButtonItem> editToggle_, addBankButton_;
    std::shared_ptr<platform::ui::Label> moreInfo_;
    std::shared_ptr<platform::ui::SegmentedControl> segmentedButtons_;
    bool isRowEditing_ = false;
    std::weak_ptr<DJSamplesBank> defaultBank_;  // the slot's bank at load
};
