/*
 * Hosts five navigation controllers in a tab bar and moves a single list controller between them,
 * so changing tabs means emptying the stack that is left and pushing the same list onto the chosen
 * one. The tab index is also the query type of the root list, which ties navigations_, the tab bar
 * and the picker model together. viewDidLoad builds all of this and opens the tab that the model's
 * restored state belongs to. Choices made in the list are passed on to delegate_ with the panel as
 * sender.
 */
#include "libraries/mediabrowser/MediaSelector.h"

#include "libraries/mediabrowser/MediaTableView.h"
#include "model/services/PanelService.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

using namespace platform::ui;

MediaSelector::MediaSelector(std::string nibName) : DJModalViewController(std::move(nibName)) {}

MediaSelector::~MediaSelector() {
    unlinkSubobjects();
    delegate_ = nullptr;
}

void MediaSelector::registerClasses(PanelRegistry* panels) {
    MediaTableView::registerLayoutClasses();
    DJModalViewController::registerClass<MediaSelector>(MediaPickerPanel::kClassName);
    if (panels)
        panels->registerClass(MediaPickerPanel::kClassName, []() -> std::shared_ptr<ModalPanel> {
            // If the object made by name is not a MediaSelector, the cast gives null and the
            // factory returns null.
            auto made = std::dynamic_pointer_cast<MediaSelector>(
                DJModalViewController::createByClassName(MediaPickerPanel::kClassName));
            return std::static_pointer_cast<MediaPickerPanel>(made);
        });
}

void MediaSelector::hidePanel() {
    if (mediaTableView_)
        if (auto bar = mediaTableView_->searchBar())
            bar->resignFirstResponder();
    DJModalViewController::hidePanel();
}

// The list holds a plain pointer to this panel and can outlive it, since its push and close timers
// keep it alive. Clearing the delegate first stops such a late timer from calling a destroyed
// panel.
void MediaSelector::unlinkSubobjects() {
    if (mediaTableView_)
        mediaTableView_->setDelegate(nullptr);
    if (tabController_) {
        tabController_->setDelegate({});
        // Asking for the view could load it just to remove it, so an unloaded one is left alone.
        if (tabController_->isViewLoaded())
            tabController_->view()->removeFromSuperview();
    }
    tabController_.reset();
    navigations_.clear();
    mediaTableView_.reset();
}

void MediaSelector::viewDidLoad() {
    mediaTableView_ = std::make_shared<MediaTableView>();
    mediaTableView_->setDelegate(this);
    isOpen_ = false;

    std::vector<std::shared_ptr<ViewController>> tabs;
    std::vector<TabBarItem> items;
    for (int i = 0; i < 5; ++i) {
        auto n = std::make_shared<NavigationController>();
        // The five stacks report to the same list, which steps the model back when a level is
        // popped.
        n->setDelegate(mediaTableView_);
        n->setBarStyle(BarStyle::Black);
        navigations_.push_back(n);
        tabs.push_back(n);
        items.push_back({MediaTableView::tabTitle(i), Image::named(kTabImages[i])});
    }
    tabController_ = std::make_shared<TabBarController>();
    auto self = std::static_pointer_cast<MediaSelector>(shared_from_this());
    tabController_->setDelegate(self);
    tabController_->setViewControllers(tabs, items);
    tabController_->view()->setFrame(view()->bounds());
    view()->addSubview(tabController_->view());

    MediaLibraryModel& model = MediaTableView::pickerModel();
    // A drilled-down list belongs to the tab it started from: with a root type of 2 the picker
    // opens on tab 2, whatever the present query type. Without a root type the query type is
    // itself the tab.
    int tab = model.rootSubQueryType() != MediaQueryType::None ? model.rootSubQueryType() : model.queryType();
    // A model without a list, or one restored with types that fit no tab,
    // opens on the songs.
    if (model.queryType() == MediaQueryType::None || tab < 0 || tab > 4) {
        model.getItemsForQueryWithType(MediaQueryType::Songs);
        model.setRootSubQueryType(MediaQueryType::None);
        tab = MediaQueryType::Songs;
    }
    tabController_->setSelectedIndex(tab);
    pushList(tab, false);
}

void MediaSelector::pushList(int tab, bool animated) {
    auto const& n = navigations_[std::size_t(tab)];
    // Set before the push, so that navigation callbacks during it already find the new stack
    // through the list's navigationController().
    mediaTableView_->setNavigationController(n);
    n->pushViewControllerAnimated(mediaTableView_, animated);
}

void MediaSelector::setViewFrame(Rect frame) {
    DJModalViewController::setViewFrame(frame);
    if (tabController_) {
        tabController_->view()->setFrame(view()->bounds());
        view()->layoutIfNeeded();
    }
}

void MediaSelector::viewWillAppear(bool animated) {
    if (mediaTableView_)
        mediaTableView_->viewWillAppear(animated);
    // This must come after the list's own viewWillAppear, which asks isPickerNotYetOpen to decide
    // whether to rebuild the drilled-down levels. Set earlier, it would suppress the rebuild.
    isOpen_ = true;
}

float MediaSelector::didRequestBPMForMediaItem(MediaTableView&, platform::media::MediaItemPtr const& item) {
    // Without a delegate the answer is 0, which the list shows as no BPM.
    return delegate_ ? delegate_->didRequestBPMForMediaItem(*this, item) : 0;
}

void MediaSelector::didCancel(MediaTableView&) {
    if (delegate_)
        delegate_->didCancel(*this);
}

void MediaSelector::didSelect(MediaTableView&) {
    if (delegate_)
        delegate_->didSelect(*this);
}

void MediaSelector::tabBarControllerDidSelectViewController(TabBarController&, ViewController& chosen) {
    int index = -1;
    for (std::size_t i = 0; i < navigations_.size(); ++i)
        if (navigations_[i].get() == &chosen)
            index = int(i);
    MediaLibraryModel& model = MediaTableView::pickerModel();
    // Pressing the tab whose root list is showing does nothing. With a level open the query type
    // differs from the index, so the same press goes on and returns to the root list.
    if (index < 0 || index == model.queryType())
        return;
    if (mediaTableView_->isNavigating())
        if (auto current = mediaTableView_->navigationController())
            current->popToRootViewControllerAnimated(false);
    int const previous = model.rootSubQueryType() != MediaQueryType::None ? model.rootSubQueryType() : model.queryType();
    // The list can sit on one stack at a time, so the stack being left is emptied before the push
    // below.
    if (previous >= 0 && previous < int(navigations_.size()))
        navigations_[std::size_t(previous)]->setViewControllersAnimated({}, false);
    auto const& next = navigations_[std::size_t(index)];
    // The chosen stack may still hold the list; without this the list would be pushed onto itself.
    if (next->topViewController() == mediaTableView_)
        next->setViewControllersAnimated({}, false);
    mediaTableView_->setRootQuery(index);
    mediaTableView_->setNavigationController(next);
    pushList(index, true);
}
