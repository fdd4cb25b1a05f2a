#pragma once
// The web page panel: a page of the maker's server (support, user's manual)
// behind a black waiting cover, a toolbar with Close, and a filter on every
// address it is asked for. On the desktop the page opens in the user's
// browser and the panel says so. The sampler's pads are emptied while the
// panel shows and refilled from the current bank slot once it has gone.

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "screens/panels/DJModalViewController.h"
#include "screens/panels/WebSurface.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class Control;
}

class WebAccountController : public DJModalViewController, public WebSurfaceDelegate {
public:
    static constexpr double kTimeoutSeconds = 60;
    static constexpr char const* kOpeningText = "Opening the page...";
    static constexpr char const* kOpenedText = "The page has opened in your web browser.";
    static constexpr char const* kNotAvailableText = "This page is not available.";

    explicit WebAccountController(std::string nibName = "WebAccountController");
    ~WebAccountController() override;
    static void registerLayoutClasses();

    void openUrlPage(std::string const& address);
    void gotoUrl(std::string const& address);
    void hidePanel() override;
    void hidePanel(platform::ui::Control&) { hidePanel(); }
    void backBrowser(platform::ui::Control&) {}
    void unlinkSubobjects();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void setViewFrame(Rect frame) override;

    bool webViewShouldStartLoadWithRequest(std::string const& address) override;
    void webViewDidStartLoad() override;
    void webViewDidFinishLoad() override;
    // A launch that failed: said, not left as a silent cover.
    void webViewDidFailLoadWithError(std::string const&) override;

    // Set even for an empty address (no maker host), which must still be refused on show.
    std::optional<std::string> const& pendingOpenUrl() const { return pendingOpenUrl_; }
    // The platform's store has no address on the desktop; tests give some.
    void setStorePrefixes(std::vector<std::string> prefixes) { storePrefixes_ = std::move(prefixes); }
    WebSurface& surface() { return *surface_; }

    std::shared_ptr<platform::ui::Label> const& webView() const { return webView_; }
    void setWebView(std::shared_ptr<platform::ui::Label> v) { webView_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& waitingLabel() const { return waitingLabel_; }
    void setWaitingLabel(std::shared_ptr<platform::ui::Label> v) { waitingLabel_ = std::move(v); }
    std::shared_ptr<platform::ui::ActivityIndicatorView> const& waitingIndicator() const { return waitingIndicator_; }
    void setWaitingIndicator(std::shared_ptr<platform::ui::ActivityIndicatorView> v) {
        waitingIndicator_ = std::move(v);
    }
    std::shared_ptr<platform::ui::View> const& closeToolbar() const { return closeToolbar_; }
    void setCloseToolbar(std::shared_ptr<platform::ui::View> v) { closeToolbar_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& waitingBlack() const { return waitingBlack_; }
    void setWaitingBlack(std::shared_ptr<platform::ui::View> v) { waitingBlack_ = std::move(v); }

private:
    // The cover stays, telling the user there is nothing to wait for.
    void showNotAvailable();

    std::unique_ptr<WebSurface> surface_;
    std::vector<std::string> storePrefixes_;
    std::optional<std::string> pendingOpenUrl_;
    std::shared_ptr<platform::ui::Label> webView_;
    std::shared_ptr<platform::ui::Label> waitingLabel_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> waitingIndicator_;
    std::shared_ptr<platform::ui::View> closeToolbar_;
    std::shared_ptr<platform::ui::View> waitingBlack_;
};
