#pragma once
// The audio files the user put into the shared Documents folder: previewed
// here and ticked, then copied into the user category the screen was opened
// for. Main thread only.

#include "libraries/samplebrowser/DJSB_BrowserScreen.h"
#include "libraries/samplebrowser/DJSB_TableViewCell.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DJSamplesCategory;
class NXTimer;

class DJSB_SharedFolderViewController : public DJSB_BrowserScreen,
                                        public platform::ui::TableViewDataSource,
                                        public DJSB_TableViewCellDelegate,
                                        public platform::ui::TableViewDelegate {
public:
    using TableView = platform::ui::TableView;
    using IndexPath = platform::ui::IndexPath;
    static constexpr std::size_t kShownCharacters = 20;

    using DJSB_BrowserScreen::DJSB_BrowserScreen;
    ~DJSB_SharedFolderViewController() override;

    // Lists the folder again for the category.
    void setCategory(std::shared_ptr<DJSamplesCategory> category);
    std::shared_ptr<DJSamplesCategory> category() const { return category_.lock(); }
    std::vector<std::string> const& filesList() const { return filesList_; }
    std::vector<std::string> const& filesImport() const { return filesImport_; }
    int previewIndex() const { return previewIndex_; }

    void onImport();
    using DJSB_BrowserScreen::onBack;
    void onBack() override;
    void onImport(platform::ui::Control&) { onImport(); }
    void previewStop();

    // The name as a row shows it: longer than 20 characters, its first 19
    // and "...". Characters, not bytes.
    static std::string shownName(std::string_view name);
    // The audio files directly in the folder, in the folder's order.
    static std::vector<std::string> listAudioFiles(std::string const& folder);

    static void registerLayoutClasses();

    int tableViewNumberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                                IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) override;
    void tableViewPlayIndexPath(TableView& table, IndexPath path) override;
    bool answersTableViewPlayIndexPath() const override { return true; }

private:
    void setPlayHighlighted(int row, bool on);

    std::weak_ptr<DJSamplesCategory> category_;  // the database owns it
    std::vector<std::string> filesList_;
    std::vector<std::string> filesImport_;
    int previewIndex_ = -1;
    std::shared_ptr<NXTimer> timer_;
};
