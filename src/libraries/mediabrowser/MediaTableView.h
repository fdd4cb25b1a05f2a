#pragma once
// The picker's one root list, moved between the tabs, and the table delegate
// and data source of every level below it: each level shows the query
// model's current list. A root list can be searched; choosing a song tells
// the delegate, choosing a collection drills one level down.

#include "libraries/media/MediaLibraryModel.h"
#include "libraries/media/MediaListEntry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MediaTableBarButton;
class MediaTableViewCell;
class MediaTableViewDelegate;
class SubMediaTableView;

namespace platform::runloop {
class Timer;
}

class MediaTableView : public platform::ui::ViewController,
                       public platform::ui::TableViewDataSource,
                       public platform::ui::TableViewDelegate,
                       public platform::ui::NavigationControllerDelegate,
                       public platform::ui::SearchBarDelegate {
public:
    using TableView = platform::ui::TableView;
    using IndexPath = platform::ui::IndexPath;
    using NavigationController = platform::ui::NavigationController;
    using SearchBar = platform::ui::SearchBar;

    static constexpr int kNoItemsTag = 99;
    static constexpr float kRowHeight = 50;
    static constexpr double kSearchDelay = 0.1;
    static constexpr double kPushDelay = 0.3;
    static constexpr double kCloseDelay = 0.1;
    static constexpr char kCustomCellIdentifier[] = "CustomCell";
    static constexpr char kCellIdentifier[] = "Cell";

    MediaTableView();
    ~MediaTableView() override;

    // Not owned.
    void setDelegate(MediaTableViewDelegate* delegate) { delegate_ = delegate; }
    MediaTableViewDelegate* delegate() const { return delegate_; }
    // The tab's navigation controller the list is on now.
    void setNavigationController(std::weak_ptr<NavigationController> n) { navigation_ = std::move(n); }
    std::shared_ptr<NavigationController> navigationController() const { return navigation_.lock(); }

    std::shared_ptr<TableView> tableView();
    // The second subview of the table's header view.
    std::shared_ptr<SearchBar> searchBar() const { return searchBar_; }
    MediaTableBarButton* mediaLeftButton() const { return mediaLeftButton_.get(); }
    // The layout file's header view.
    void setTableHeaderView(std::shared_ptr<platform::ui::View> view) { header_ = std::move(view); }

    int lastNumViewControllers() const { return lastNumViewControllers_; }
    bool isSearching() const { return isSearching_; }
    bool didSelect() const { return didSelect_; }
    bool isNavigating() const { return isNavigating_; }
    bool cellSelectable() const { return cellSelectable_; }
    MediaList const& searchResults() const { return searchResults_; }

    // Shows the root list of that type (0..4).
    void setRootQuery(int type);
    // Pushes the levels below the root for the model's current type.
    void checkQueryInfos();
    int setNextQueryType();
    int setPrevQueryType();
    std::string getCurrentNoItemsMessage() const { return "NO RESULTS"; }
    void onLeftButtonPressed();
    void delayedLeftButtonPressed();
    // Empties the results and the field, hides the keyboard.
    void resetSearch();
    // Lets go of the Close button.
    void unlinkSubobjects();

    // The application's query model.
    static MediaLibraryModel& pickerModel();
    // The tab title of a root type 0..4; empty otherwise.
    static std::string tabTitle(int type);
    // "album - artist", the artist alone, or the album.
    static std::string descriptionOf(platform::media::MediaItem const& song);
    // "m:ss" from seconds.
    static std::string timeText(double seconds);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Table data source and delegate of every level.
    int tableViewNumberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath) override;
    float tableViewHeightForRowAtIndexPath(TableView&, IndexPath) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) override;

    void navigationControllerWillShowViewController(NavigationController&, platform::ui::ViewController&,
                                                    bool animated) override;
    void navigationControllerDidShowViewController(NavigationController&, platform::ui::ViewController&,
                                                   bool animated) override;

    void searchBarTextDidBeginEditing(SearchBar&) override;
    void searchBarTextDidEndEditing(SearchBar&) override;
    void searchBarTextDidChange(SearchBar&, std::string const& text) override;
    void searchBarSearchButtonClicked(SearchBar&) override;
    void searchBarCancelButtonClicked(SearchBar&) override;

    // The layout file's classes and outlets.
    static void registerLayoutClasses();

private:
    MediaLibraryModel& model() const { return pickerModel(); }
    bool modelHasRows() const;
    int depth() const;
    void setTitleFromModel();
    void reloadIfRows();
    void handleNoMediaItems(bool hasRows);
    void scrollToSelectedAndDeselect(TableView& table);
    void pushViewControllerWithTitle(std::string const& title);
    void addSubMediaTableView(std::shared_ptr<SubMediaTableView> const& level);
    void didSelectItemForSearchAtIndexPath(IndexPath path);
    void runSearch(std::string const& text);
    std::optional<MediaListEntry> entryAt(int row) const;
    void handleCustomCellContent(MediaTableViewCell& cell, IndexPath path);
    void handleCellContent(platform::ui::TableViewCell& cell, IndexPath path);
    std::shared_ptr<platform::ui::Image> getArtworkForMediaItem(platform::media::MediaItem const& item);
    std::string textOf(int type, platform::media::MediaItemPtr const& item) const;
    // The controller whose table it is: this list or a level below it.
    bool takeSelectable(TableView& table);
    std::shared_ptr<TableView> visibleTable() const;

    MediaTableViewDelegate* delegate_ = nullptr;
    std::weak_ptr<NavigationController> navigation_;
    std::shared_ptr<platform::ui::View> header_;
    std::shared_ptr<SearchBar> searchBar_;
    std::unique_ptr<MediaTableBarButton> mediaLeftButton_;
    int lastNumViewControllers_ = 0;
    bool isSearching_ = false, didSelect_ = false, isNavigating_ = false, cellSelectable_ = true;
    bool levelsRebuilt_ = false, rebuildPending_ = false;
    MediaList searchResults_;
    std::shared_ptr<platform::runloop::Timer> searchTimer_;
    // Album pictures by album, read once per picker.
    std::map<std::uint64_t, std::shared_ptr<platform::ui::Image>> artwork_;
};
