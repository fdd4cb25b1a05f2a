#pragma once
// Tabs along the bottom of the screen, one view controller per tab; the
// chosen tab's view fills the space above the bar. A tap on a tab asks the
// delegate first, then selects it and tells the delegate.

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Image;
class TabBarController;

struct TabBarItem {
    std::string title;
    std::shared_ptr<Image> image;
};

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
public:
    static constexpr float kBarHeight = 49;

    TabBarController() = default;

    // One item per controller, in the same order; the first tab is selected.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, std::vector<TabBarItem> items);
    std::vector<std::shared_ptr<ViewController>> const& viewControllers() const { return controllers_; }
    std::vector<TabBarItem> const& items() const { return items_; }

    int selectedIndex() const { return selected_; }
    // Tells no delegate; an index of no tab is ignored.
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // The bar at the bottom, and where a tab's button lies in it.
    std::shared_ptr<View> const& tabBar() const { return bar_; }
    Rect rectForTab(int index) const;
    // What a tap on that tab does.
    void tapTab(int index);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    friend class TabBarView;
    void layout();
    void showSelected(std::shared_ptr<ViewController> const& previous);

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::vector<TabBarItem> items_;
    int selected_ = -1;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    std::shared_ptr<View> bar_, content_;
};

}  // namespace platform::ui
