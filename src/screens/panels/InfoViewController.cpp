/*
 * Keeps two layouts inside one panel and chooses between them each time it is about to appear.
 * Loading attaches both and hides them, so neither shows before that choice. The address for more
 * information comes from the server services of the application centre.
 */
#include "screens/panels/InfoViewController.h"

#include "model/center/AppCenter.h"
#include "model/services/MakerServerServices.h"
#include "platform/net/OpenUrl.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"

using namespace platform::ui;

InfoViewController::~InfoViewController() { unlinkSubobjects(); }

void InfoViewController::registerLayoutClasses() {
    static bool const done = [] {
        using C = InfoViewController;
        LayoutRegistry::registerOutlet<C, View>("infoViewLandscape", &C::setInfoViewLandscape);
        LayoutRegistry::registerOutlet<C, View>("infoViewPortrait", &C::setInfoViewPortrait);
        LayoutRegistry::registerAction<C>("onClose", &C::onClose);
        LayoutRegistry::registerAction<C>("onQuitApplication", &C::onQuitApplication);
        LayoutRegistry::registerAction<C>("onMoreInfo", &C::onMoreInfo);
        return true;
    }();
    (void)done;
}

void InfoViewController::unlinkSubobjects() {
    infoViewLandscape_.reset();
    infoViewPortrait_.reset();
}

void InfoViewController::viewDidLoad() {
    DJModalViewController::viewDidLoad();
    for (auto const& v : {infoViewLandscape_, infoViewPortrait_})
        if (v) {
            view()->addSubview(v);
            v->setHidden(true);
        }
}

void InfoViewController::viewWillAppear(bool animated) {
    DJModalViewController::viewWillAppear(animated);
    // The base sets the panel's frame before this call, so the bounds are those of the coming
    // show. The comparison is exact: 480 picks the landscape layout, while 320 or 1024 picks the
    // portrait one.
    bool const landscape = view()->bounds().width() == kLandscapeWidth;
    if (infoViewLandscape_)
        infoViewLandscape_->setHidden(!landscape);
    if (infoViewPortrait_)
        infoViewPortrait_->setHidden(landscape);
}

void InfoViewController::onMoreInfo() {
    if (auto const& server = AppCenter::shared().serverInteractions())
        platform::net::OpenUrl(server->learnMoreUrl());  // nothing without a host: the address is empty
}
