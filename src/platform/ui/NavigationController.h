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

    std::shared_ptr<Label> const& titleLabel() const { return title_; }
    std::shared_ptr<Button> const& backButton() const { return back_; }
    // Where the top controller's view is shown.
    std::shared_ptr<View> const& contentView() const { return content_; }
    // The top controller's title may have changed.
    void updateBar();

    void viewDidLoad() override;

private:
    void show(std::shared_ptr<ViewController> const& incoming, std::shared_ptr<ViewController> const& outgoing,
              bool animated, bool forward);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<View> bar_, content_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Button> back_;
};

}  // namespace platform::ui
