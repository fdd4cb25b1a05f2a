#pragma once
// The client of the maker's server: the router page's addresses and one
// asynchronous GET at a time, whose outcome goes to two hooks for
// subclasses. The host is the user default "makerServerHost"; without one
// there is no address and no request is made. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/services/MakerServerServices.h"
#include "platform/net/UrlConnection.h"

namespace platform {
class UserDefaults;
}
namespace platform::device {
class Device;
}

class ServerInteractions : public MakerServerService, public platform::net::UrlConnectionDelegate {
public:
    static constexpr const char* kHostKey = "makerServerHost";
    // Certificate authorities trusted in place of the system's (tests only).
    static constexpr const char* kCAFileKey = "makerServerCAFile";
    // The random per-installation identifier sent as D.
    static constexpr const char* kDeviceIdentifierKey = "makerServerDeviceIdentifier";
    static constexpr double kRequestTimeout = 15.0;

    // The device gives the model name (H) and the system (O).
    explicit ServerInteractions(const platform::device::Device& device);
    ServerInteractions();
    ~ServerInteractions() override;
    ServerInteractions(const ServerInteractions&) = delete;
    ServerInteractions& operator=(const ServerInteractions&) = delete;

    // "https://<host>/remote_apps_interactions/router.php?R=..&A=..&V=..&D=..&S=..&H=..&O=..",
    // every value percent-encoded; "" without a host.
    std::string remoteInteractionsUrlRequest(const std::string& command);
    std::string checkNotificationsUrl(const std::string& language) override;
    std::string creditsUrl() override;
    std::string learnMoreUrl() override;
    std::string openUserSupportUrl() override;
    std::string openUserManualUrl() override;

    // Replaces the request under way; an empty address makes none.
    virtual void asyncPostUrl(const std::string& url);
    // A whole reply that is valid UTF-8, whatever its HTTP status.
    virtual void asyncReplySyccess(const std::string& reply);
    // No network, a timeout, a bad certificate, a reply too large or not UTF-8.
    virtual void asyncReplyFailed();

    void connectionDidReceiveResponse(platform::net::UrlConnection&, const platform::net::UrlResponse&) override;
    void connectionDidReceiveData(platform::net::UrlConnection&, const std::vector<std::uint8_t>& data) override;
    void connectionDidFinishLoading(platform::net::UrlConnection&) override;
    void connectionDidFailWithError(platform::net::UrlConnection&, const std::string& error) override;

    static std::string currentAppleLanguage();
    // "<system name> <release>", such as "Linux 6.1.0-13-amd64".
    std::string urlCompliantSystemVersion() const;
    // Percent-encodes everything but the unreserved characters and ":" (which
    // a query value may hold, as D does), so a blank becomes "%20" and no
    // value can add a key or end the query.
    static std::string safeReplaceUrlSpace(std::string_view text);
    // Six random bytes as upper-case hex joined by ":", the locally
    // administered bit set: made on first use and kept in the defaults.
    static std::string installationIdentifier(platform::UserDefaults& defaults);

    const std::vector<std::uint8_t>& receiving() const { return receiving_; }
    void setReceiving(std::vector<std::uint8_t> bytes) { receiving_ = std::move(bytes); }
    const platform::net::UrlConnection* connection() const { return connection_.get(); }
    void setConnection(std::unique_ptr<platform::net::UrlConnection> connection) {
        connection_ = std::move(connection);
    }
    const std::string& productIdentifier() const { return productIdentifier_; }
    void setProductIdentifier(const std::string& identifier) override { productIdentifier_ = identifier; }
    const std::string& productVersion() const { return productVersion_; }
    void setProductVersion(const std::string& version) override { productVersion_ = version; }
    const std::string& shortProductIdentifier() const { return shortProductIdentifier_; }
    void setShortProductIdentifier(const std::string& identifier) override { shortProductIdentifier_ = identifier; }

    // Seconds before a request gives up; tests shorten it.
    double requestTimeout() const { return requestTimeout_; }
    void setRequestTimeout(double seconds) { requestTimeout_ = seconds; }

private:
    const platform::device::Device& device_;
    std::vector<std::uint8_t> receiving_;
    std::unique_ptr<platform::net::UrlConnection> connection_;
    std::string productIdentifier_;
    std::string productVersion_;
    std::string shortProductIdentifier_;
    double requestTimeout_ = kRequestTimeout;
};
