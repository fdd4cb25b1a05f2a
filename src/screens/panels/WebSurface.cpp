#include "screens/panels/WebSurface.h"

#include "platform/net/OpenUrl.h"

void DesktopWebSurface::loadRequest(std::string const& address, double) {
    // The delegate may close its panel (and so this surface) while answering.
    WebSurfaceDelegate* d = delegate_;
    if (d && !d->webViewShouldStartLoadWithRequest(address))
        return;
    if (d)
        d->webViewDidStartLoad();
    bool const opened = platform::net::OpenUrl(address);
    if (!d)
        return;
    if (opened)
        d->webViewDidFinishLoad();
    else
        d->webViewDidFailLoadWithError("the browser could not be started");
}
