#pragma once
// The information page, one layout per orientation: the landscape one when
// the panel is exactly 480 points wide. "More info" opens the maker's
// further-information page in the user's browser.

#include "screens/panels/DJModalViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class Control;
}

class InfoViewController : public DJModalViewController {
public:
    static constexpr float kLandscapeWidth = 480;

    explicit InfoViewController(std::string nibName = "InfoViewController")
        : DJModalViewController(std::move(nibName)) {}
    ~InfoViewController() override;
    static void registerLayoutClasses();

    void onClose(platform::ui::Control&) { hidePanel(); }
    void onQuitApplication(platform::ui::Control&) { hidePanel(); }
    void onMoreInfo(platform::ui::Control&) { onMoreInfo(); }
    void onMoreInfo();
    void unlinkSubobjects();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<platform::ui::View> const& infoViewLandscape() const { return infoViewLandscape_; }
    void setInfoViewLandscape(std::shared_ptr<platform::ui::View> v) { infoViewLandscape_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& infoViewPortrait() const { return infoViewPortrait_; }
    void setInfoViewPortrait(std::shared_ptr<platform::ui::View> v) { infoViewPortrait_ = std::move(v); }

private:
    std::shared_ptr<platform::ui::View> infoViewLandscape_;
    std::shared_ptr<platform::ui::View> infoViewPortrait_;
};
