#pragma once
// One HTTP(S) GET on a worker thread of its own, its events delivered on the
// run loop that made it. Certificates are always verified and caches are
// asked to stand aside. A reply larger than the request's bound fails.
// Cancelling or destroying the connection drops every event not yet
// delivered, so none arrives after it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform::runloop {
class RunLoop;
}

namespace platform::net {

class UrlConnection;

struct UrlResponse {
    long statusCode = 0;
};

// Events come in this order: the response, its data in pieces, then either
// the end of loading or a failure.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(UrlConnection&, UrlResponse const&) {}
    virtual void connectionDidReceiveData(UrlConnection&, std::vector<std::uint8_t> const&) {}
    virtual void connectionDidFinishLoading(UrlConnection&) {}
    virtual void connectionDidFailWithError(UrlConnection&, std::string const&) {}
};

struct UrlRequest {
    std::string url;
    double timeoutSeconds = 15.0;
    // A file of certificate authorities trusted in place of the system's.
    std::string caFile;
    std::size_t maxReplyBytes = std::size_t{1} << 20;
};

class UrlConnection {
public:
    // Starts at once. The delegate is not owned and must outlive the
    // connection or cancel it first.
    UrlConnection(UrlRequest request, UrlConnectionDelegate* delegate);
    ~UrlConnection();
    UrlConnection(UrlConnection const&) = delete;
    UrlConnection& operator=(UrlConnection const&) = delete;

    UrlRequest const& request() const { return mRequest; }
    // No further event is delivered; the transfer stops soon after.
    void cancel();

private:
    struct Shared;
    UrlRequest mRequest;
    std::shared_ptr<Shared> mShared;
    std::thread mWorker;
};

}  // namespace platform::net
