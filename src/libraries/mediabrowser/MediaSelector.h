#pragma once
// The music picker: a panel with a tab bar of the five root lists (playlists,
// songs, artists, albums, genres) and the one list that moves to the chosen
// tab and drills down from it. Made by class name for the deck model, which
// is its delegate; it keeps itself alive while shown and never rotates.

#include "libraries/mediabrowser/MediaTableViewDelegate.h"
#include "model/services/MediaPickerPanel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "screens/panels/DJModalViewController.h"

#include <memory>
#include <string>
#include <vector>

class MediaTableView;
class PanelRegistry;

class MediaSelector : public DJModalViewController,
                      public MediaPickerPanel,
                      public MediaTableViewDelegate,
                      public platform::ui::TabBarControllerDelegate {
public:
    static constexpr char kTabImages[5][24] = {"iTunesLibrary_Playlist", "iTunesLibrary_Songs",
                                               "iTunesLibrary_Artist", "iTunesLibrary_Albums",
                                               "iTunesLibrary_Genres"};

    explicit MediaSelector(std::string nibName = MediaPickerPanel::kClassName);
    ~MediaSelector() override;

    // Both roles share one panel.
    void showPanel() override { DJModalViewController::showPanel(); }
    // The search field gives the keyboard back: nothing typed later lands in a panel that is gone.
    void hidePanel() override;
    bool isPanelAutoDispose() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(int) override { return false; }
    void willRotateToInterfaceOrientationDuration(int, double) override {}

    void setDelegate(MediaSelectorDelegate* delegate) override { delegate_ = delegate; }
    MediaSelectorDelegate* delegate() const override { return delegate_; }

    std::shared_ptr<platform::ui::TabBarController> const& tabController() const { return tabController_; }
    std::shared_ptr<MediaTableView> const& mediaTableView() const { return mediaTableView_; }
    std::vector<std::shared_ptr<platform::ui::NavigationController>> const& navigationControllers() const {
        return navigations_;
    }
    bool isOpen() const { return isOpen_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setViewFrame(platform::ui::Rect frame) override;
    // Lets go of the tabs and the list.
    void unlinkSubobjects();

    float didRequestBPMForMediaItem(MediaTableView& sender, platform::media::MediaItemPtr const& item) override;
    void didCancel(MediaTableView& sender) override;
    void didSelect(MediaTableView& sender) override;
    bool isPickerNotYetOpen() const override { return !isOpen_; }

    bool tabBarControllerShouldSelectViewController(platform::ui::TabBarController&,
                                                    platform::ui::ViewController&) override {
        return true;
    }
    void tabBarControllerDidSelectViewController(platform::ui::TabBarController&,
                                                 platform::ui::ViewController& chosen) override;

    // The panel's class for the panel base and the model's panel service,
    // and the layout classes its files use.
    static void registerClasses(PanelRegistry* panels);

private:
    void pushList(int tab, bool animated);

    MediaSelectorDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::ui::TabBarController> tabController_;
    std::shared_ptr<MediaTableView> mediaTableView_;
    std::vector<std::shared_ptr<platform::ui::NavigationController>> navigations_;
    bool isOpen_ = false;
};
