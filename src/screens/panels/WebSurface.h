#pragma once
// Where the web panel shows a page. There is no embedded web view on the
// desktop: DesktopWebSurface hands the page to the user's browser with
// xdg-open (one argument, no shell, web addresses only) and reports the load
// as started and finished, or failed when the browser cannot be started.

#include <string>

class WebSurfaceDelegate {
public:
    virtual ~WebSurfaceDelegate() = default;
    // Asked first for every address; false: nothing is loaded.
    virtual bool webViewShouldStartLoadWithRequest(std::string const& address) = 0;
    virtual void webViewDidStartLoad() {}
    virtual void webViewDidFinishLoad() {}
    virtual void webViewDidFailLoadWithError(std::string const&) {}
};

class WebSurface {
public:
    virtual ~WebSurface() = default;
    // Not owned.
    void setDelegate(WebSurfaceDelegate* d) { delegate_ = d; }
    WebSurfaceDelegate* delegate() const { return delegate_; }
    virtual void loadRequest(std::string const& address, double timeoutSeconds) = 0;
    virtual void stopLoading() = 0;

protected:
    WebSurfaceDelegate* delegate_ = nullptr;
};

class DesktopWebSurface : public WebSurface {
public:
    void loadRequest(std::string const& address, double timeoutSeconds) override;
    // The browser has the page already: nothing to stop.
    void stopLoading() override {}
};
