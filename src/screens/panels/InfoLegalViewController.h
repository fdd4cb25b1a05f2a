#pragma once
// The legal-information page, one layout per orientation: the landscape one
// while the panel is wider than high, chosen again when its size changed.
// "Credits" opens the maker's credits page in the user's browser.

#include "screens/panels/DJModalViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class Control;
}

class InfoLegalViewController : public DJModalViewController {
public:
    explicit InfoLegalViewController(std::string nibName = "InfoLegalViewController")
        : DJModalViewController(std::move(nibName)) {}
    ~InfoLegalViewController() override;
    static void registerLayoutClasses();

    void onClose(platform::ui::Control&) { hidePanel(); }
    void onDisplayCreditsUrl(platform::ui::Control&) { onDisplayCreditsUrl(); }
    void onDisplayCreditsUrl();
    void applyOrientation();
    void unlinkSubobjects();

    void viewDidLoad() override;
    void viewWillShowWithChangedLayout() override { applyOrientation(); }

    std::shared_ptr<platform::ui::View> const& portraitView() const { return portraitView_; }
    void setPortraitView(std::shared_ptr<platform::ui::View> v) { portraitView_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& landscapeView() const { return landscapeView_; }
    void setLandscapeView(std::shared_ptr<platform::ui::View> v) { landscapeView_ = std::move(v); }

private:
    std::shared_ptr<platform::ui::View> portraitView_;
    std::shared_ptr<platform::ui::View> landscapeView_;
};
