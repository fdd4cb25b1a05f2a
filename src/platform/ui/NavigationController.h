#pragma once
// A stack of view controllers under a bar with the top one's title and, below
// the root, a back button titled after the one beneath. Pushes and pops slide
// the new view in.

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace platform::ui {

class Button;
class Label;
class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Around every change of the top controller: push, pop, replaced stack.
    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool) {}
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool) {}
};

enum class BarStyle { Default = 0, Black = 1 };

class NavigationController : public ViewController {
public:
    static constexpr float kBarHeight = 44;
    static constexpr double kPushSeconds = 0.35;

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    std::vector<std::shared_ptr<ViewController>> const& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    void pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The controllers popped, top last; none when only the root is there.
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // The stack replaced whole; an empty one leaves nothing shown.
    void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The view shown at the bar's left while that controller is the root
    // and on top (in place of a back button); none clears it.
    void setLeftItemViewForController(ViewController const& controller, std::shared_ptr<View> view);
    std::shared_ptr<View> leftItemView() const { return left_; }

    std::shared_ptr<Label> const& titleLabel() const { return title_; }
    std::shared_ptr<Button> const& backButton() const { return back_; }
    // Where the top controller's view is shown.
    std::shared_ptr<View> const& contentView() const { return content_; }
    // The top controller's title may have changed.
    void updateBar();

    void loadView() override;
    void viewDidLoad() override;

private:
    void show(std::shared_ptr<ViewController> const& incoming, std::shared_ptr<ViewController> const& outgoing,
              bool animated, bool forward);
    void layout();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    BarStyle barStyle_ = BarStyle::Default;
    bool barHidden_ = false;
    ViewController const* leftOwner_ = nullptr;
    std::shared_ptr<View> left_;
    std::shared_ptr<View> bar_, content_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Button> back_;
};

}  // namespace platform::ui
