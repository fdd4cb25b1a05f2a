#pragma once
// The quick start guide: a PDF of the resources shown page by page with page
// dots, the landscape guide when the panel is 480 points wide and the
// portrait one otherwise. The document is held only from the end of the
// slide-in to the start of the slide-out.

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"
#include "screens/panels/DJModalViewController.h"
#include "screens/utils/CustomPageControl.h"
#include "widgets/pdf/UXPDFScrollView.h"

#include <memory>
#include <string>

namespace platform::ui {
class Control;
}

class HelpViewController : public DJModalViewController, public platform::ui::ScrollViewDelegate {
public:
    static constexpr char const* kLandscapeGuide = "Horiz_QSG.pdf";
    static constexpr char const* kPortraitGuide = "Vert_QSG.pdf";
    static constexpr float kLandscapeWidth = 480;
    static constexpr double kFadeSeconds = 0.25;

    explicit HelpViewController(std::string nibName = "HelpViewController")
        : DJModalViewController(std::move(nibName)) {}
    ~HelpViewController() override;
    static void registerLayoutClasses();

    void onClose(platform::ui::Control&) { hidePanel(); }
    // Closes this panel and opens the web panel on the support page.
    void onTechSupport(platform::ui::Control&);
    void scrollViewDidScroll(platform::ui::ScrollView&) override { updatePageCount(); }
    void initPDF();
    void updatePageCount();
    void animateOnScroller();
    void unlinkSubobjects();

    void viewDidLoad() override;
    void viewWillShowWithChangedLayout() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setViewFrame(Rect frame) override;

    bool needLoadPdf() const { return needLoadPdf_; }
    std::shared_ptr<UXPDFScrollView> const& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<UXPDFScrollView> v) { scrollView_ = std::move(v); }
    std::shared_ptr<CustomPageControl> const& pageControl() const { return pageControl_; }
    void setPageControl(std::shared_ptr<CustomPageControl> v) { pageControl_ = std::move(v); }
    std::shared_ptr<platform::ui::ActivityIndicatorView> const& activityIndicator() const {
        return activityIndicator_;
    }
    void setActivityIndicator(std::shared_ptr<platform::ui::ActivityIndicatorView> v) {
        activityIndicator_ = std::move(v);
    }
    std::shared_ptr<platform::ui::View> const& topBar() const { return topBar_; }
    void setTopBar(std::shared_ptr<platform::ui::View> v) { topBar_ = std::move(v); }

private:
    std::shared_ptr<UXPDFScrollView> scrollView_;
    std::shared_ptr<CustomPageControl> pageControl_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<platform::ui::View> topBar_;
    bool needLoadPdf_ = false;
};

// Pages and current page of a paged scroll view, one page per bounds width;
// a view of no width has none.
struct PageCount {
    int pages = 0;
    int current = 0;
};
PageCount pageCountOf(platform::ui::ScrollView const& view);
