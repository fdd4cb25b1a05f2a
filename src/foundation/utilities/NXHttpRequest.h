#pragma once
// Plain GET requests of a text reply, synchronous or with the answer on the
// run loop through two stored calls, and the form POST request a host
// command is made of. Only http and https addresses are asked for; caches
// stand aside, a request times out after 15 s and a reply above 16 MiB or
// not in UTF-8 is a failure. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/timers/NXTargetAction.h"
#include "platform/net/UrlConnection.h"

// A request made and not sent.
struct NXHttpHostRequest {
    std::string url;
    int cachePolicy = 4;  // local and remote caches ignored
    double timeoutSeconds = 15.0;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

class NXHttpRequest : public std::enable_shared_from_this<NXHttpRequest>, private platform::net::UrlConnectionDelegate {
public:
    static constexpr double kTimeoutSeconds = 15.0;
    static constexpr std::size_t kMaxReplyBytes = std::size_t{16} << 20;

    NXHttpRequest();
    ~NXHttpRequest() override;
    NXHttpRequest(const NXHttpRequest&) = delete;
    NXHttpRequest& operator=(const NXHttpRequest&) = delete;

    // The reply as text; none when no reply came or it is not UTF-8.
    static std::optional<std::string> syncPostHost(const std::string& url);
    // The reply body; none on any failure. Waits on a run loop of its own.
    static std::optional<std::vector<std::uint8_t>> dataFromSyncPostHost(const std::string& url);
    static NXHttpHostRequest createHostRequestWithCommandPostBody(const std::string& host, const std::string& command,
                                                                  const std::string& body);

    // Lets any request in flight go, then asks for url; the answer arrives on
    // this run loop through requestSuccess (with the text) or requestFailed.
    void asyncPostUrl(const std::string& url);
    void asyncReplySyccess(const std::string& reply);
    void asyncReplyFailed();

    const std::vector<std::uint8_t>& receiving() const { return receiving_; }
    platform::net::UrlConnection* connection() const { return connection_.get(); }
    NXTargetAction& requestSuccess() const { return *requestSuccess_; }
    NXTargetAction& requestFailed() const { return *requestFailed_; }

    // For tests: the time-out of the requests made after it.
    static void setTimeoutForTesting(double seconds);

private:
    static bool isWebAddress(const std::string& url);
    static platform::net::UrlRequest requestFor(const std::string& url);
    void connectionDidReceiveResponse(platform::net::UrlConnection&, platform::net::UrlResponse const&) override {}
    void connectionDidReceiveData(platform::net::UrlConnection&, std::vector<std::uint8_t> const& data) override;
    void connectionDidFinishLoading(platform::net::UrlConnection&) override;
    void connectionDidFailWithError(platform::net::UrlConnection&, std::string const&) override;

    std::vector<std::uint8_t> receiving_;
    std::unique_ptr<platform::net::UrlConnection> connection_;
    std::shared_ptr<NXTargetAction> requestSuccess_;
    std::shared_ptr<NXTargetAction> requestFailed_;
};
