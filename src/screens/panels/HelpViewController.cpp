/*
 * Shows a guide document in step with the panel's slide. Before the slide the pages and dots are
 * made transparent and the activity indicator runs; after it they fade in and the document is
 * opened if it is marked as needed. Scrolling feeds back into the page dots through the scroll
 * view's delegate. A changed layout and each hide set the mark again, so the next show loads the
 * guide that fits the width of that moment.
 */
#include "screens/panels/HelpViewController.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "screens/panels/PanelBar.h"
#include "screens/shell/AppMainController.h"

#include <cmath>

using namespace platform::ui;

// The page count is cut down and the current page rounded: with a width of 480 and content of 1440
// there are 3 pages, and an offset of 700 is page 1 while 730 is already page 2, counted from 0.
PageCount pageCountOf(ScrollView const& view) {
    float const w = view.bounds().width();
    // Written as a negation so that a width that is not a number is turned away along with zero
    // and negative ones.
    if (!(w > 0))
        return {};
    return {int(std::trunc(view.contentSize().width / w)), int(std::lround(view.contentOffset().x / w))};
}

HelpViewController::~HelpViewController() { unlinkSubobjects(); }

void HelpViewController::registerLayoutClasses() {
    static bool const done = [] {
        using C = HelpViewController;
        // These view classes are not this panel's own, so each is registered only if the name is
        // still free.
        if (!LayoutRegistry::hasClass("UXPDFScrollView"))
            UXPDFScrollView::registerLayoutClass();
        if (!LayoutRegistry::hasClass("CustomPageControl"))
            LayoutRegistry::registerClass<CustomPageControl>("CustomPageControl");
        if (!LayoutRegistry::hasClass("ActivityIndicatorView"))
            LayoutRegistry::registerClass<ActivityIndicatorView>("ActivityIndicatorView");
        LayoutRegistry::registerOutlet<C, UXPDFScrollView>("scrollView", &C::setScrollView);
        LayoutRegistry::registerOutlet<C, CustomPageControl>("pageControl", &C::setPageControl);
        LayoutRegistry::registerOutlet<C, ActivityIndicatorView>("activityIndicator", &C::setActivityIndicator);
        LayoutRegistry::registerOutlet<C, View>("topBar", &C::setTopBar);
        LayoutRegistry::registerAction<C>("onClose", &C::onClose);
        LayoutRegistry::registerAction<C>("onTechSupport", &C::onTechSupport);
        return true;
    }();
    (void)done;
}

void HelpViewController::unlinkSubobjects() {
    if (scrollView_) {
        // The delegate goes first, so that a scroll caused by emptying the view cannot call back
        // into a panel being torn down.
        scrollView_->setDelegate({});
        scrollView_->initWithPDFDocument(std::nullopt);
    }
    scrollView_.reset();
    pageControl_.reset();
    activityIndicator_.reset();
    topBar_.reset();
}

void HelpViewController::viewDidLoad() {
    DJModalViewController::viewDidLoad();
    // This pointer shares the panel's ownership but points at its ScrollViewDelegate base.
    if (scrollView_)
        scrollView_->setDelegate(std::shared_ptr<ScrollViewDelegate>(shared_from_this(), this));
}

void HelpViewController::onTechSupport(Control&) {
    if (auto* main = mainSuperViewController())
        main->openSupport();
}

void HelpViewController::setViewFrame(Rect frame) {
    DJModalViewController::setViewFrame(frame);
    // The bar across the top, the dots along the bottom, the pages between.
    float const w = frame.width(), h = frame.height();
    float const bar = topBar_ ? topBar_->frame().height() : 0;
    if (topBar_)
        stretchPanelBar(*topBar_, w);
    float const dots = pageControl_ ? pageControl_->frame().height() : 0;
    // The dots sit in the middle of a band three times their height. With a panel 320 high, a bar
    // of 44 and dots of 20, the pages run from 44 to 260 and the dots from 280 to 300.
    float const dotsBand = dots * 3;
    if (pageControl_)
        pageControl_->setFrame({0, h - dots * 2, w, dots});
    if (scrollView_)
        scrollView_->setFrame({0, bar, w, h - bar - dotsBand});
    if (activityIndicator_) {
        auto f = activityIndicator_->frame();
        activityIndicator_->setFrame({(w - f.width()) / 2, (h - f.height()) / 2, f.width(), f.height()});
    }
}

// Also runs on the first show, as the base compares the new frame with an empty one; the mark is
// used up once the slide has ended.
void HelpViewController::viewWillShowWithChangedLayout() { needLoadPdf_ = true; }

void HelpViewController::viewWillAppear(bool animated) {
    DJModalViewController::viewWillAppear(animated);
    if (activityIndicator_) {
        activityIndicator_->setHidden(false);
        activityIndicator_->startAnimating();
    }
    if (scrollView_)
        scrollView_->setAlpha(0);
    if (pageControl_)
        pageControl_->setAlpha(0);
}

void HelpViewController::viewDidAppear(bool animated) {
    DJModalViewController::viewDidAppear(animated);
    if (activityIndicator_) {
        activityIndicator_->stopAnimating();
        activityIndicator_->setHidden(true);
    }
    // The fade does not keep the panel alive; if it is gone by then, nothing happens.
    std::weak_ptr<HelpViewController> weak = std::static_pointer_cast<HelpViewController>(shared_from_this());
    Animation::animate(kFadeSeconds, [weak] {
        if (auto self = weak.lock())
            self->animateOnScroller();
    });
    if (needLoadPdf_)
        initPDF();
}

void HelpViewController::animateOnScroller() {
    if (scrollView_)
        scrollView_->setAlpha(1);
    if (pageControl_)
        pageControl_->setAlpha(1);
}

void HelpViewController::initPDF() {
    needLoadPdf_ = false;
    if (!scrollView_)
        return;
    bool const landscape = view()->bounds().width() == kLandscapeWidth;
    scrollView_->initWithPDFDocument(
        std::filesystem::path(SomeFileManagerUtils::pathInAppResources(landscape ? kLandscapeGuide : kPortraitGuide)));
    // The new document changes the content width, so the dots are counted again without waiting
    // for a scroll.
    updatePageCount();
}

void HelpViewController::updatePageCount() {
    if (!scrollView_ || !pageControl_)
        return;
    auto const count = pageCountOf(*scrollView_);
    pageControl_->setNumberOfPages(count.pages);
    pageControl_->setCurrentPage(count.current);
}

void HelpViewController::viewWillDisappear(bool animated) {
    DJModalViewController::viewWillDisappear(animated);
    needLoadPdf_ = true;
    if (scrollView_)
        scrollView_->initWithPDFDocument(std::nullopt);
}
