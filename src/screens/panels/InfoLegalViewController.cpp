/*
 * Keeps two layouts inside one panel and shows the one that fits its bounds. Both are attached
 * once, on loading; after that only their hidden state and frame change, on loading and whenever a
 * show finds a new frame. The credits address comes from the server services of the application
 * centre.
 */
#include "screens/panels/InfoLegalViewController.h"

#include "model/center/AppCenter.h"
#include "model/services/MakerServerServices.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"
#include "platform/net/OpenUrl.h"

using namespace platform::ui;

InfoLegalViewController::~InfoLegalViewController() { unlinkSubobjects(); }

void InfoLegalViewController::registerLayoutClasses() {
    static bool const done = [] {
        using C = InfoLegalViewController;
        LayoutRegistry::registerOutlet<C, View>("portraitView", &C::setPortraitView);
        LayoutRegistry::registerOutlet<C, View>("landscapeView", &C::setLandscapeView);
        LayoutRegistry::registerAction<C>("onClose", &C::onClose);
        LayoutRegistry::registerAction<C>("onDisplayCreditsUrl", &C::onDisplayCreditsUrl);
        return true;
    }();
    (void)done;
}

void InfoLegalViewController::unlinkSubobjects() {
    portraitView_.reset();
    landscapeView_.reset();
}

void InfoLegalViewController::viewDidLoad() {
    DJModalViewController::viewDidLoad();
    for (auto const& v : {landscapeView_, portraitView_})
        if (v)
            view()->addSubview(v);
    applyOrientation();
}

void InfoLegalViewController::applyOrientation() {
    Rect const b = view()->bounds();
    // A square panel counts as portrait, since the width has to be greater than the height.
    bool const landscape = b.height() < b.width();
    for (auto const& [v, shown] : {std::pair{landscapeView_, landscape}, std::pair{portraitView_, !landscape}})
        if (v) {
            v->setHidden(!shown);
            // The hidden layout is resized too, so both match the current bounds.
            v->setFrame(b);
        }
}

void InfoLegalViewController::onDisplayCreditsUrl() {
    if (auto const& server = AppCenter::shared().serverInteractions())
        platform::net::OpenUrl(server->creditsUrl());  // nothing without a host: the address is empty
}
