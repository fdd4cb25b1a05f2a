/*
 * Shows the picker model's lists in a table and turns taps into a deeper level or a chosen song.
 * This one object is data source and delegate for its own table and for the tables of the levels
 * it pushes, so what they show follows from the model's current query type. Opening a row steps
 * that type forward and popping a level steps it back; lastNumViewControllers_ and didSelect_ tell
 * a pop by the user from other stack changes. While isSearching_ is set, rows come from
 * searchResults_ instead of the model. A chosen song and Close are reported to delegate_.
 */
#include "libraries/mediabrowser/MediaTableView.h"

#include "libraries/mediabrowser/MediaTableBarButton.h"
#include "libraries/mediabrowser/MediaTableViewCell.h"
#include "libraries/mediabrowser/MediaTableViewDelegate.h"
#include "libraries/mediabrowser/SubMediaTableView.h"
#include "model/center/AppCenter.h"
#include "platform/media/Artwork.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "widgets/images/UXImageExtension.h"

#include <cmath>

using namespace platform::ui;
using platform::media::MediaItem;
using platform::media::MediaItemPtr;
using platform::media::MediaPredicateComparison;
using platform::media::MediaProperty;
using platform::media::MediaPropertyPredicate;
using platform::media::MediaQuery;

namespace {

bool isSongType(int type) { return MediaQueryType::isSongList(type); }

// What a deck can open: music with a file behind it.
bool isLoadable(MediaItem const& song) {
    return song.mediaType == platform::media::kMediaTypeMusic && !song.assetURL.empty();
}

int orientation() {
    auto const& bar = AppCenter::services().statusBar;
    // Without a status bar service the layout is that of the upright portrait screen.
    return bar ? bar->orientation() : Orientation::Portrait;
}

// The representative item of a collection entry, or the song itself.
MediaItemPtr itemOf(MediaListEntry const& entry) {
    if (auto song = songOf(entry))
        return song;
    auto collection = collectionOf(entry);
    // The result is null when the entry holds no object or its collection has no representative,
    // so callers must test it.
    return collection ? collection->representativeItem() : nullptr;
}

// The table's header: its bars as wide as the table.
class MediaTableHeaderView : public View {
public:
    void layoutSubviews() override {
        for (auto const& v : subviews()) {
            Rect f = v->frame();
            // The left edge stays and the right edge meets the table's: a bar at x 10 in a table
            // 320 wide becomes 310 wide.
            v->setFrame({f.x(), f.y(), bounds().width() - f.x(), f.height()});
        }
    }
};

}  // namespace

MediaTableView::MediaTableView() : ViewController("MediaTableView") {}

MediaTableView::~MediaTableView() {
    if (searchTimer_)
        searchTimer_->invalidate();
    unlinkSubobjects();
}

void MediaTableView::loadView() {
    // The classes must be known before the base class loads the layout, which creates its views by
    // class name.
    registerLayoutClasses();
    ViewController::loadView();
}

void MediaTableView::registerLayoutClasses() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // A class registered elsewhere under this name is kept, and so is the search bar's below.
    if (!LayoutRegistry::hasClass("TableView"))
        LayoutRegistry::registerClass<TableView>("TableView");
    if (!LayoutRegistry::hasClass("SearchBar"))
        LayoutRegistry::registerClass<SearchBar>("SearchBar");
    LayoutRegistry::registerClass<MediaTableHeaderView>("MediaTableHeaderView");
    LayoutRegistry::registerOutlet("tableHeaderView", &MediaTableView::setTableHeaderView);
}

MediaLibraryModel& MediaTableView::pickerModel() {
    auto const& shared = AppCenter::services().mediaLibraryModel;
    // The panel and the list must work on the same model, so the choice between the service's
    // model and the shared one is made here alone.
    return shared ? *shared : MediaLibraryModel::shared();
}

bool MediaTableView::modelHasRows() const {
    auto list = model().getItemsForQuery();
    return list && !list->empty();
}

std::shared_ptr<TableView> MediaTableView::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

int MediaTableView::depth() const {
    auto n = navigationController();
    // The list itself counts: 1 is the root, 2 is one level above it, and 0 means there is no
    // navigation controller.
    return n ? int(n->viewControllers().size()) : 0;
}

std::string MediaTableView::tabTitle(int type) {
    static char const* const titles[] = {"Playlists", "Songs", "Artists", "Albums", "Genres"};
    return type >= 0 && type < 5 ? titles[type] : std::string();
}

std::string MediaTableView::descriptionOf(MediaItem const& song) {
    // The separator appears only between two texts. With one missing the other stands alone, and
    // with both missing the result is empty.
    if (!song.albumTitle.empty() && !song.artist.empty())
        return song.albumTitle + " - " + song.artist;
    return !song.artist.empty() ? song.artist : song.albumTitle;
}

std::string MediaTableView::timeText(double seconds) {
    // For 245.7 seconds the minutes are 4 and the rest is 5, giving "4:05". Hours are not split
    // off: 3725 seconds give "62:05". The value must be finite and positive, which
    // handleCustomCellContent checks before it calls.
    int const minutes = int(std::floor(seconds / 60));
    int const rest = int(seconds - 60.0 * minutes);
    return std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

std::string MediaTableView::textOf(int type, MediaItemPtr const& item) const {
    return model().getTextForQueryWithMediaItem(type, item).value_or(std::string());
}

void MediaTableView::setTitleFromModel() {
    int const type = model().queryType();
    // Types 5 to 13 have no tab of their own and take the title of the root they were reached
    // from: with root type 2 the title is "Artists".
    setTitle(tabTitle(type < 5 || type > 13 ? type : model().rootSubQueryType()));
    if (auto n = navigationController())
        n->updateBar();
}

void MediaTableView::reloadIfRows() {
    // An empty list is left to handleNoMediaItems, which both callers run next.
    if (modelHasRows())
        tableView()->reloadData();
}

void MediaTableView::viewDidLoad() {
    auto table = tableView();
    // The rest of the class uses tableView() without a null test, so a layout with another kind of
    // root view must fail here.
    if (!table)
        throw LayoutError("MediaTableView", 0, "the view is no table");
    table->setRowHeight(kRowHeight);
    // The table belongs to this controller, so it gets a weak reference; a strong one would keep
    // both alive for good.
    std::weak_ptr<MediaTableView> self = std::static_pointer_cast<MediaTableView>(shared_from_this());
    table->setDataSource(self);
    table->setTableDelegate(self);
    if (header_) {
        // The search bar is expected as the header's second subview. If something else is there,
        // searchBar_ stays null and the list works without a search.
        if (header_->subviews().size() > 1)
            searchBar_ = std::dynamic_pointer_cast<SearchBar>(header_->subviews()[1]);
        table->setTableHeaderView(header_);
    }
    setTitleFromModel();
    if (modelHasRows()) {
        // The rows must be loaded first, because the scroll checks the selected index against the
        // table's row count.
        table->reloadData();
        scrollToSelectedAndDeselect(*table);
    }
    handleNoMediaItems(modelHasRows());

    // The action holds the list weakly, since the list owns the button.
    mediaLeftButton_ = std::make_unique<MediaTableBarButton>(std::nullopt, "Close", [self] {
        if (auto list = self.lock())
            list->onLeftButtonPressed();
    });
    if (searchBar_) {
        searchBar_->setAutocorrectionType(TextAutocorrectionType::No);
        searchBar_->setBarStyle(BarStyle::Black);
        searchBar_->setShowsCancelButton(false);
        searchBar_->setDelegate(self);
    }
    isSearching_ = false;
    lastNumViewControllers_ = depth();
    isNavigating_ = false;
}

void MediaTableView::viewWillAppear(bool) {
    // takeSelectable clears this flag on a tap; appearing again is what lets the list take the
    // next one.
    cellSelectable_ = true;
    // The panel passes its own appearance on while levels may be above the list.
    isNavigating_ = depth() > 1;
    didSelect_ = false;
    if (auto n = navigationController(); n && mediaLeftButton_)
        n->setLeftItemViewForController(*this, mediaLeftButton_->barButton());
    // Levels are rebuilt once, at the first appearance of a new picker; a
    // push must be over before the next one starts.
    if (delegate_ && delegate_->isPickerNotYetOpen() && !levelsRebuilt_) {
        auto n = navigationController();
        // If the view already lies in the navigation's content, no push is under way and the
        // levels can be built now. Otherwise viewDidAppear does it once the push has ended.
        if (n && view()->superview() == n->contentView())
            checkQueryInfos();
        else
            rebuildPending_ = true;
    }
    reloadIfRows();
    handleNoMediaItems(modelHasRows());
}

void MediaTableView::viewDidAppear(bool) {
    if (rebuildPending_) {
        // Cleared before the rebuild, so that a later appearance does not push the same levels
        // again.
        rebuildPending_ = false;
        checkQueryInfos();
    }
}

void MediaTableView::unlinkSubobjects() { mediaLeftButton_.reset(); }

void MediaTableView::scrollToSelectedAndDeselect(TableView& table) {
    int const index = model().selectedIndex();
    // An index of -1, the model's none, and one beyond the loaded rows are both ignored.
    if (index < 0 || index >= table.numberOfRowsInSection(0))
        return;
    table.scrollToRowAtIndexPath({0, index}, TableViewScrollPosition::Bottom, false);
    // The row is brought into view so the user finds the place again, but it is not left
    // highlighted.
    table.deselectRowAtIndexPath({0, index}, false);
}

void MediaTableView::handleNoMediaItems(bool hasRows) {
    auto table = tableView();
    // The former band goes first, so repeated calls leave at most one. The search by tag starts
    // with the table itself, which must not be removed.
    if (auto old = table->viewWithTag(kNoItemsTag); old && old != table)
        old->removeFromSuperview();
    // This undoes the lock that an earlier empty list put on scrolling.
    table->setScrollEnabled(true);
    if (hasRows)
        return;
    auto band = std::make_shared<View>(Rect{0, 0, 480, 44});
    band->setBackgroundColor(Color{0, 0, 0, 1});
    band->setAlpha(0.55f);
    band->setTag(kNoItemsTag);
    band->setUserInteractionEnabled(false);
    bool const landscape = Orientation::isLandscape(orientation());
    // Both frames centre the label across the screen: 110 + 260 + 110 makes 480 in landscape, 30 +
    // 260 + 30 makes 320 in portrait.
    auto label = std::make_shared<Label>(landscape ? Rect{110, 130, 260, 20} : Rect{30, 210, 260, 20});
    label->setBackgroundColor(std::nullopt);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(getCurrentNoItemsMessage());
    band->addSubview(label);
    table->addSubview(band);
    table->setScrollEnabled(false);
}

// --- Levels -------------------------------------------------------------------

void MediaTableView::setRootQuery(int type) {
    MediaLibraryModel& m = model();
    // The traces of the former path are cleared before the new list is fetched, since a root list
    // has no root or support item.
    m.setRootSubQueryType(MediaQueryType::None);
    m.setRootItem(nullptr);
    m.setSupportItem(nullptr);
    m.getItemsForQueryWithType(type);
    setTitleFromModel();
    reloadIfRows();
    handleNoMediaItems(modelHasRows());
}

int MediaTableView::setNextQueryType() { return model().setNextQueryType(); }
int MediaTableView::setPrevQueryType() { return model().setPrevQueryType(); }

void MediaTableView::pushViewControllerWithTitle(std::string const& title) {
    auto n = navigationController();
    if (!n)
        return;
    auto level = std::make_shared<SubMediaTableView>(title);
    std::weak_ptr<MediaTableView> self = std::static_pointer_cast<MediaTableView>(shared_from_this());
    level->tableView()->setDataSource(self);
    level->tableView()->setTableDelegate(self);
    level->tableView()->setRowHeight(kRowHeight);
    n->setNavigationBarHidden(false);
    // Not animated, so checkQueryInfos can push several levels in a row without waiting for a
    // transition.
    n->pushViewControllerAnimated(level, false);
    // The new depth is noted at once, so that a later pop is measured from the full stack.
    lastNumViewControllers_ = depth();
}

void MediaTableView::checkQueryInfos() {
    // Set before the pushes, so an appearance they cause does not start a second rebuild.
    levelsRebuilt_ = true;
    MediaLibraryModel& m = model();
    auto const& item = m.selectedItem();
    int const root = m.rootSubQueryType();
    std::vector<std::string> titles;
    // One title stands for each level to push, deepest last: one for PlaylistSongs, two for
    // ArtistAlbumSongs, three for GenreArtistAlbumSongs. Types not listed here push nothing.
    switch (m.queryType()) {
        case MediaQueryType::PlaylistSongs: titles = {textOf(MediaQueryType::Playlists, nullptr)}; break;
        case MediaQueryType::ArtistSongs:
        case MediaQueryType::AlbumSongs: titles = {textOf(root, item)}; break;
        case MediaQueryType::ArtistAlbumSongs:
            titles = {textOf(MediaQueryType::Albums, item), textOf(MediaQueryType::Songs, item)};
            break;
        case MediaQueryType::GenreArtistSongs:
            titles = {textOf(MediaQueryType::Artists, item), textOf(MediaQueryType::Songs, item)};
            break;
        case MediaQueryType::GenreArtistAlbumSongs:
            titles = {textOf(MediaQueryType::Artists, item), textOf(MediaQueryType::Albums, item),
                      textOf(MediaQueryType::Songs, item)};
            break;
        default: break;
    }
    // While this is set the navigation callbacks leave the model alone. The model is already at
    // its final type, and these pushes only bring the stack into line with it.
    didSelect_ = true;
    for (auto const& title : titles)
        pushViewControllerWithTitle(title);
    didSelect_ = false;
    // Marks the restored levels as open, so that a tab change pops them before it moves the list.
    int const type = m.queryType();
    if (type >= MediaQueryType::PlaylistSongs && type <= MediaQueryType::GenreArtistAlbumSongs)
        isNavigating_ = true;
}

void MediaTableView::addSubMediaTableView(std::shared_ptr<SubMediaTableView> const& level) {
    if (auto n = navigationController())
        n->pushViewControllerAnimated(level, true);
}

void MediaTableView::tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {
    MediaLibraryModel& m = model();
    // The title must be read before the type moves on: it is the text of the row just chosen, such
    // as the artist's name in the list of artists, and the next type would ask for another text.
    std::string const title = textOf(m.queryType(), m.selectedItem());
    setNextQueryType();
    auto level = std::make_shared<SubMediaTableView>(title);
    std::weak_ptr<MediaTableView> weak = std::static_pointer_cast<MediaTableView>(shared_from_this());
    level->tableView()->setDataSource(weak);
    level->tableView()->setTableDelegate(weak);
    level->tableView()->setRowHeight(kRowHeight);
    if (auto n = navigationController())
        n->setNavigationBarHidden(false);
    // Unlike the search timer, this one holds the list and the new level strongly, so both exist
    // until the delayed push has run.
    auto self = std::static_pointer_cast<MediaTableView>(shared_from_this());
    platform::runloop::RunLoop::current().scheduleTimer(kPushDelay, false,
                                                        [self, level] { self->addSubMediaTableView(level); });
    // This is the depth before the delayed push. At the root 1 is noted and the push makes it 2,
    // so the callbacks see a growing stack and do not step the model back.
    lastNumViewControllers_ = depth();
    isNavigating_ = true;
}

// --- Choosing -----------------------------------------------------------------

bool MediaTableView::takeSelectable(TableView& table) {
    // The permission to choose is used up by the first tap, so a quick second tap on the same
    // table cannot open another level. A table that belongs to neither this list nor a level is
    // refused.
    auto owner = table.viewController();
    if (owner.get() == this) {
        bool const was = cellSelectable_;
        cellSelectable_ = false;
        return was;
    }
    if (auto level = std::dynamic_pointer_cast<SubMediaTableView>(owner)) {
        bool const was = level->cellSelectable();
        level->setCellSelectable(false);
        return was;
    }
    return false;
}

void MediaTableView::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
    if (!takeSelectable(table)) {
        table.deselectRowAtIndexPath(path, false);
        return;
    }
    MediaLibraryModel& m = model();
    // During a search this is the row among the results; didSelectItemForSearchAtIndexPath
    // replaces it with the position in the full list when it finds the entry.
    m.setSelectedIndex(path.row);
    int const type = m.queryType();
    auto list = m.getItemsForQuery();
    auto entry = [&]() -> std::optional<MediaListEntry> {
        // The list may be absent or shorter than when the table was loaded. The selection in the
        // model then stays as it was.
        if (!list || path.row < 0 || path.row >= int(list->size()))
            return std::nullopt;
        return (*list)[std::size_t(path.row)];
    };
    if (isSongType(type)) {
        if (isSearching_)
            didSelectItemForSearchAtIndexPath(path);
        else if (auto e = entry())
            m.setSelectedItem(songOf(*e));
        // A song ends the choice and opens no level. The flag stays set until the list appears
        // again, so stack changes while the picker closes neither step the model back nor reset
        // the search.
        didSelect_ = true;
        if (delegate_)
            delegate_->didSelect(*this);
        return;
    }
    if (type == MediaQueryType::Playlists) {
        if (isSearching_)
            didSelectItemForSearchAtIndexPath(path);
        else if (auto e = entry())
            m.setSelectedPlaylist(playlistOf(*e));
        // The root is recorded on the first step down only; deeper steps keep it, as it names the
        // tab and its title.
        if (m.rootSubQueryType() == MediaQueryType::None)
            m.setRootSubQueryType(MediaQueryType::Playlists);
    } else {
        if (isSearching_) {
            didSelectItemForSearchAtIndexPath(path);
        } else if (auto e = entry()) {
            auto collection = collectionOf(*e);
            MediaItemPtr chosen = collection ? collection->representativeItem() : nullptr;
            // An album of an artist: take a song of that album by the artist
            // chosen, so the next level filters by the same artist.
            auto const& current = m.selectedItem();
            // On an album with songs by A and B the representative may be by A although the user
            // came through B. The first song by B then replaces it; if there is none, the
            // representative stays.
            if (type == MediaQueryType::ArtistAlbums && collection && chosen && current &&
                chosen->artist != current->artist) {
                for (auto const& song : collection->items())
                    if (song->artist == current->artist) {
                        chosen = song;
                        break;
                    }
            }
            m.setSelectedItem(chosen);
        }
        // This runs after the selection is stored, because the root item is taken from it.
        if (m.rootSubQueryType() == MediaQueryType::None) {
            m.setRootSubQueryType(type);
            m.setRootItem(m.selectedItem());
        }
        // The artist chosen under a genre is kept apart, since choosing an album next overwrites
        // the selected item.
        if (type == MediaQueryType::GenreArtists)
            m.setSupportItem(m.selectedItem());
    }
    // The selection must be complete by now: the new level's title and the next query are both
    // taken from the model.
    tableViewAccessoryButtonTappedForRowWithIndexPath(table, path);
    table.deselectRowAtIndexPath(path, true);
}

void MediaTableView::didSelectItemForSearchAtIndexPath(IndexPath path) {
    // The row counts within the results, which can have been cleared or replaced since the table
    // was drawn; a row beyond them changes nothing.
    if (path.row < 0 || path.row >= int(searchResults_.size()))
        return;
    MediaLibraryModel& m = model();
    auto const& result = searchResults_[std::size_t(path.row)];
    auto list = m.getItemsForQuery();
    if (!list)
        return;
    int const type = m.queryType();
    // By persistent identifier: another entry may carry the same text.
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto const& entry = (*list)[i];
        // Stays false for types that are not root lists, so nothing is selected there; runSearch
        // gives no results for them either.
        bool same = false;
        if (type == MediaQueryType::Songs) {
            auto a = songOf(entry), b = songOf(result);
            same = a && b && a->persistentID == b->persistentID;
        } else if (type == MediaQueryType::Playlists) {
            auto a = playlistOf(entry), b = playlistOf(result);
            same = a && b && a->persistentID() == b->persistentID();
        } else {
            // Two queries may represent the same artist by different songs, so the identifier of
            // the group is compared and not that of the song.
            auto a = itemOf(entry), b = itemOf(result);
            if (a && b) {
                if (type == MediaQueryType::Artists)
                    same = a->artistPersistentID == b->artistPersistentID;
                else if (type == MediaQueryType::Albums)
                    same = a->albumPersistentID == b->albumPersistentID;
                else if (type == MediaQueryType::Genres)
                    same = a->genrePersistentID == b->genrePersistentID;
            }
        }
        if (!same)
            continue;
        // The position in the full list is stored because the search is reset on the way down. The
        // result in row 0 may be row 37 of the list to which the user returns.
        m.setSelectedIndex(int(i));
        if (type == MediaQueryType::Playlists)
            m.setSelectedPlaylist(playlistOf(entry));
        else
            m.setSelectedItem(itemOf(entry));
        return;
    }
}

// --- Navigation -----------------------------------------------------------------

void MediaTableView::navigationControllerWillShowViewController(NavigationController& n, ViewController&, bool) {
    if (didSelect_)
        return;
    // The results belong to the list being left, and rows must come from the model again before
    // another list shows.
    resetSearch();
    int const type = model().queryType();
    // A stack shorter than the one noted last is a pop: going from 3 to 2 steps the model back
    // once. This relies on the stack being shortened before the call. A tab change may pop several
    // levels at once, but setRootQuery then sets the type anew.
    if (int(n.viewControllers().size()) < lastNumViewControllers_ && type >= MediaQueryType::PlaylistSongs &&
        type <= MediaQueryType::GenreArtistAlbumSongs)
        setPrevQueryType();
}

std::shared_ptr<TableView> MediaTableView::visibleTable() const {
    auto n = navigationController();
    auto top = n ? n->topViewController() : nullptr;
    if (!top)
        return nullptr;
    if (auto level = std::dynamic_pointer_cast<SubMediaTableView>(top))
        return level->tableView();
    // If the top is neither a level nor this list, there is no table to update.
    return top.get() == this ? std::dynamic_pointer_cast<TableView>(top->view()) : nullptr;
}

void MediaTableView::navigationControllerDidShowViewController(NavigationController& n, ViewController& shown, bool) {
    // The list's own table follows the model too, even when a level covers it, so its row count
    // must be brought up to date along with the level's.
    if (isViewLoaded())
        tableView()->reloadData();
    auto table = visibleTable();
    if (table && table != tableView() && &shown != this)
        table->reloadData();
    int const now = int(n.viewControllers().size());
    // The scroll follows only a pop, where the user returns to a row chosen earlier. The
    // comparison needs the old count, so it comes before the update below.
    if (!didSelect_ && now < lastNumViewControllers_ && modelHasRows() && table)
        scrollToSelectedAndDeselect(*table);
    lastNumViewControllers_ = now;
}

// --- Search -------------------------------------------------------------------

void MediaTableView::searchBarTextDidBeginEditing(SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
    // From here the table shows what searchResults_ holds, which is nothing at the start of a
    // fresh search.
    isSearching_ = true;
    tableView()->reloadData();
}

void MediaTableView::searchBarTextDidEndEditing(SearchBar& bar) {
    bar.setShowsCancelButton(false, true);
    // If text remains, the results stay after the keyboard has gone, so that one of them can be
    // chosen.
    if (bar.text().empty()) {
        isSearching_ = false;
        tableView()->reloadData();
    }
}

void MediaTableView::searchBarTextDidChange(SearchBar&, std::string const& text) {
    // Each change restarts the wait, so the library is queried once typing has paused for
    // kSearchDelay and not for every letter.
    if (searchTimer_)
        searchTimer_->invalidate();
    std::weak_ptr<MediaTableView> self = std::static_pointer_cast<MediaTableView>(shared_from_this());
    // The text is copied into the timer, while the list is held weakly, so a waiting search does
    // not keep a closed picker alive.
    searchTimer_ = platform::runloop::RunLoop::current().scheduleTimer(kSearchDelay, false, [self, text] {
        if (auto list = self.lock()) {
            list->runSearch(text);
            list->tableView()->reloadData();
        }
    });
}

void MediaTableView::searchBarSearchButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

void MediaTableView::searchBarCancelButtonClicked(SearchBar& bar) {
    bar.resignFirstResponder();
    // resetSearch does not reload the table, so the full list appears only with the reload that
    // follows.
    resetSearch();
    tableView()->reloadData();
}

void MediaTableView::resetSearch() {
    // A timer still waiting would fill the results again after they have been cleared.
    if (searchTimer_)
        searchTimer_->invalidate();
    searchResults_.clear();
    isSearching_ = false;
    if (searchBar_) {
        searchBar_->setText({});
        searchBar_->resignFirstResponder();
    }
    // Emptying the field and giving up the keyboard can call back into this delegate, so the flag
    // is cleared once more after them.
    isSearching_ = false;
}

void MediaTableView::runSearch(std::string const& text) {
    searchResults_.clear();
    auto const* library = model().mediaLibrary();
    int const type = model().queryType();
    // The results are already cleared, so an empty text, a missing library or a list below the
    // root leaves none. The test also keeps type within the two tables below.
    if (text.empty() || !library || type < MediaQueryType::Playlists || type > MediaQueryType::Genres)
        return;
    // The root list's own query, by the text its rows show.
    static MediaQuery (*const queries[])(platform::media::MediaLibrary const&) = {
        MediaQuery::playlistsQuery, MediaQuery::songsQuery, MediaQuery::artistsQuery, MediaQuery::albumsQuery,
        MediaQuery::genresQuery};
    static MediaProperty const properties[] = {MediaProperty::PlaylistName, MediaProperty::Title,
                                               MediaProperty::Artist, MediaProperty::AlbumTitle,
                                               MediaProperty::Genre};
    // Both tables are indexed by the type and must keep the same order: for Albums, albumsQuery
    // goes with AlbumTitle.
    MediaQuery query = queries[type](*library);
    query.addFilterPredicate(
        MediaPropertyPredicate::predicateWithValue(text, properties[type], MediaPredicateComparison::Contains));
    // Songs are single items, while the other root lists consist of collections. Each result has
    // the same kind of entry as the model's list, which didSelectItemForSearchAtIndexPath needs to
    // compare them.
    if (type == MediaQueryType::Songs) {
        for (auto& song : query.items())
            searchResults_.emplace_back(std::move(song));
    } else {
        for (auto& collection : query.collections())
            searchResults_.emplace_back(std::move(collection));
    }
}

// --- Close --------------------------------------------------------------------

void MediaTableView::onLeftButtonPressed() {
    // The red tint answers the press until the delayed close takes it away again.
    if (mediaLeftButton_)
        mediaLeftButton_->setTint(Color{1, 0, 0, 1});
    auto self = std::static_pointer_cast<MediaTableView>(shared_from_this());
    // The timer holds the list strongly, so the close still runs if the panel lets go of the list
    // meanwhile; delegate_ is then null and nobody is told.
    platform::runloop::RunLoop::current().scheduleTimer(kCloseDelay, false, [self] { self->delayedLeftButtonPressed(); });
}

void MediaTableView::delayedLeftButtonPressed() {
    resetSearch();
    if (mediaLeftButton_)
        mediaLeftButton_->setTint(std::nullopt);
    // The delegate is told last, because it may take the panel down in this call.
    if (delegate_)
        delegate_->didCancel(*this);
}

// --- Rows ---------------------------------------------------------------------

int MediaTableView::tableViewNumberOfRowsInSection(TableView&, int) {
    // The count must come from the same source as entryAt, or the table would ask for rows that do
    // not exist.
    if (isSearching_)
        return int(searchResults_.size());
    auto list = model().getItemsForQuery();
    return list ? int(list->size()) : 0;
}

std::optional<MediaListEntry> MediaTableView::entryAt(int row) const {
    if (isSearching_)
        return row >= 0 && row < int(searchResults_.size()) ? std::optional(searchResults_[std::size_t(row)])
                                                             : std::nullopt;
    auto list = model().getItemsForQuery();
    if (!list || row < 0 || row >= int(list->size()))
        return std::nullopt;
    return (*list)[std::size_t(row)];
}

std::shared_ptr<TableViewCell> MediaTableView::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
    if (isSongType(model().queryType()) && modelHasRows()) {
        float const split = Orientation::isLandscape(orientation()) ? 400 : 240;
        // The two kinds of cell have separate reuse identifiers, so a plain cell is not handed out
        // for a song row.
        auto cell = std::dynamic_pointer_cast<MediaTableViewCell>(table.dequeueReusableCellWithIdentifier(kCustomCellIdentifier));
        if (!cell)
            cell = std::make_shared<MediaTableViewCell>(TableViewCellStyle::Default, kCustomCellIdentifier, split);
        // Also set on reused cells: one made in portrait with 240 may come back in landscape,
        // where 400 is needed.
        cell->setSplitWidth(split);
        handleCustomCellContent(*cell, path);
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kCellIdentifier);
    handleCellContent(*cell, path);
    return cell;
}

void MediaTableView::handleCustomCellContent(MediaTableViewCell& cell, IndexPath path) {
    auto entry = entryAt(path.row);
    MediaItemPtr song = entry ? songOf(*entry) : nullptr;
    cell.setAccessoryType(TableViewCellAccessory::None);
    if (!song) {
        // A reused cell still carries its former song's texts, so all four labels are emptied.
        for (auto const& l : {cell.titleLabel(), cell.descriptionLabel(), cell.timeLabel(), cell.bpmLabel()})
            l->setText({});
        return;
    }
    cell.titleLabel()->setText(song->title);
    cell.descriptionLabel()->setText(descriptionOf(*song));
    cell.bpmLabel()->setText({});
    if (isLoadable(*song)) {
        float const bpm = delegate_ ? delegate_->didRequestBPMForMediaItem(*this, song) : 0;
        // Zero, negative and non-finite values count as unknown, and the time label is then
        // centred in the free space. A known value is cut to a whole number: 127.9 shows as "127
        // BPM".
        if (bpm > 0 && std::isfinite(bpm)) {
            cell.updateSizes();
            cell.bpmLabel()->setText(std::to_string(int(bpm)) + " BPM");
        } else {
            cell.updateSizes();
            cell.centerTimeLabel();
        }
        // Both branches set touch and opacity, since a cell dimmed for an unplayable item may be
        // reused for a playable one.
        cell.setUserInteractionEnabled(true);
        cell.contentView()->setAlpha(1);
        double const d = song->playbackDuration;
        // An unknown duration leaves the label empty; the test also keeps non-finite numbers from
        // timeText, which converts to int.
        cell.timeLabel()->setText(d > 0 && std::isfinite(d) ? timeText(d) : std::string());
    } else {
        // Music without a file address is marked "DRM", any other kind of media "VIDEO". The row
        // stays visible but takes no touches, so it cannot be chosen.
        cell.timeLabel()->setText(song->mediaType == platform::media::kMediaTypeMusic ? "DRM" : "VIDEO");
        cell.updateSizes();
        cell.centerTimeLabel();
        cell.setUserInteractionEnabled(false);
        cell.contentView()->setAlpha(0.5f);
    }
}

std::shared_ptr<Image> MediaTableView::getArtworkForMediaItem(MediaItem const& item) {
    int const type = model().queryType();
    // Pictures belong to these two album lists; other rows get null and show no image.
    if (type != MediaQueryType::Albums && type != MediaQueryType::ArtistAlbums)
        return nullptr;
    auto it = artwork_.find(item.albumPersistentID);
    // An identifier of 0 names no particular album, so it is neither looked up nor stored.
    // Otherwise all such albums would share the first one's picture.
    if (it != artwork_.end() && item.albumPersistentID != 0)
        return it->second;
    std::shared_ptr<Image> picture;
    auto const bytes = platform::media::artworkOfItem(item);
    if (!bytes.empty())
        if (auto decoded = Image::withPngData(bytes))
            picture = UXImageExtension::imageCopyResized(decoded, {50, 50});
    if (!picture)
        picture = Image::named("iTunesLibrary_Default_Album");
    // The default picture is stored as well, so an album without artwork is not read and decoded
    // again whenever its row comes into view.
    if (item.albumPersistentID != 0)
        artwork_[item.albumPersistentID] = picture;
    return picture;
}

void MediaTableView::handleCellContent(TableViewCell& cell, IndexPath path) {
    auto entry = entryAt(path.row);
    int const type = model().queryType();
    // The cell may be a reused one, so everything is cleared before the early returns below;
    // otherwise a row without an entry would show old content.
    cell.setNeedsLayout();
    cell.imageView()->setImage(nullptr);
    cell.detailTextLabel()->setText({});
    cell.textLabel()->setText({});
    cell.setAccessoryType(TableViewCellAccessory::None);
    if (!entry)
        return;
    // A playlist shows its own name, so it needs no representative song and even an empty one gets
    // a proper row.
    if (type == MediaQueryType::Playlists) {
        auto playlist = playlistOf(*entry);
        cell.textLabel()->setText(playlist ? playlist->name() : std::string());
        cell.setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
        return;
    }
    MediaItemPtr item = itemOf(*entry);
    // A collection without a representative gives a blank row without the arrow.
    if (!item)
        return;
    cell.imageView()->setImage(getArtworkForMediaItem(*item));
    cell.textLabel()->setText(textOf(type, item));
    // Album titles can repeat, so these lists name the artist on the second line.
    if (type == MediaQueryType::Albums || type == MediaQueryType::ArtistAlbums ||
        type == MediaQueryType::GenreArtistAlbums)
        cell.detailTextLabel()->setText(item->artist);
    else if (isSongType(type))
        cell.detailTextLabel()->setText(descriptionOf(*item));
    cell.setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
}
