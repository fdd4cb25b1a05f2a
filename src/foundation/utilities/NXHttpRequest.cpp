/*
 * Fetches web addresses, either blocking the caller or reporting later through a success or
 * failure action. The blocking form spins a run loop of its own until SyncReply is done; the other
 * gathers pieces in receiving_ and judges them when loading finishes. Both build their request in
 * requestFor and accept only http and https addresses. createHostRequestWithCommandPostBody stands
 * apart: it fills in a request and sends nothing.
 */
#include "foundation/utilities/NXHttpRequest.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/files/Names.h"
#include "platform/runloop/RunLoop.h"

namespace {

// Shared by all instances and read as each request is built, so a change does not reach one
// already under way. Host requests use the constant instead.
double gTimeoutSeconds = NXHttpRequest::kTimeoutSeconds;

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char matters: std::tolower is undefined for negative values other than EOF,
    // which bytes above 127 can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<std::string> textOf(const std::vector<std::uint8_t>& data) {
    std::string text(data.begin(), data.end());
    if (!platform::files::IsValidUtf8(text))
        return std::nullopt;
    return text;
}

// Collects one synchronous reply.
struct SyncReply : platform::net::UrlConnectionDelegate {
    // Must be set before the connection is made, since finish() uses it unchecked.
    platform::runloop::RunLoop* loop = nullptr;
    std::vector<std::uint8_t> data;
    bool done = false, ok = false;
    void connectionDidReceiveData(platform::net::UrlConnection&, std::vector<std::uint8_t> const& piece) override {
        data.insert(data.end(), piece.begin(), piece.end());
    }
    void connectionDidFinishLoading(platform::net::UrlConnection&) override { finish(true); }
    void connectionDidFailWithError(platform::net::UrlConnection&, std::string const&) override { finish(false); }
    void finish(bool success) {
        done = true;
        ok = success;
        loop->stop();
    }
};

}  // namespace

// The reply methods call through these without a null check, so they start as empty actions.
NXHttpRequest::NXHttpRequest() : requestSuccess_(NXTargetAction::empty()), requestFailed_(NXTargetAction::empty()) {}

NXHttpRequest::~NXHttpRequest() {
    // The connection was given a plain pointer to this object as its delegate, so it is cancelled
    // before the object goes.
    if (connection_)
        connection_->cancel();
}

void NXHttpRequest::setTimeoutForTesting(double seconds) { gTimeoutSeconds = seconds; }

bool NXHttpRequest::isWebAddress(const std::string& url) {
    std::string head = lower(std::string_view(url).substr(0, 8));
    return head.starts_with("http://") || head.starts_with("https://");
}

platform::net::UrlRequest NXHttpRequest::requestFor(const std::string& url) {
    platform::net::UrlRequest request;
    request.url = url;
    request.timeoutSeconds = gTimeoutSeconds;
    request.maxReplyBytes = kMaxReplyBytes;
    return request;
}

std::optional<std::string> NXHttpRequest::syncPostHost(const std::string& url) {
    auto data = dataFromSyncPostHost(url);
    if (!data)
        return std::nullopt;
    return textOf(*data);
}

std::optional<std::vector<std::uint8_t>> NXHttpRequest::dataFromSyncPostHost(const std::string& url) {
    if (!isWebAddress(url))
        return std::nullopt;
    // The connection answers on the innermost loop of this thread: ours.
    platform::runloop::RunLoop loop;
    SyncReply reply;
    reply.loop = &loop;
    {
        platform::net::UrlConnection connection(requestFor(url), &reply);
        // The flag decides, not the return of run(), which may come before the reply has ended.
        while (!reply.done)
            loop.run();
    }
    if (!reply.ok)
        return std::nullopt;
    return std::move(reply.data);
}

NXHttpHostRequest NXHttpRequest::createHostRequestWithCommandPostBody(const std::string& host,
                                                                      const std::string& command,
                                                                      const std::string& body) {
    NXHttpHostRequest request;
    // The commands "status" and "/status" give the same address, as a slash is added only where
    // there is none.
    request.url = "http://" + host + ":80" + (command.starts_with('/') ? "" : "/") + command;
    request.cachePolicy = 4;
    request.timeoutSeconds = kTimeoutSeconds;
    request.method = "POST";
    request.headers.emplace_back("Content-type", "application/x-www-form-urlencoded");
    // The body is copied byte for byte, so the caller must have form-encoded it to match the
    // header.
    request.body.assign(body.begin(), body.end());
    return request;
}

// One request at a time: a new one cancels the one before and clears its bytes, so two replies
// cannot mix.
void NXHttpRequest::asyncPostUrl(const std::string& url) {
    if (connection_)
        connection_->cancel();
    connection_.reset();
    receiving_.clear();
    if (!isWebAddress(url)) {
        // Failures always come later on the run loop, as the network's do.
        std::weak_ptr<NXHttpRequest> weak = weak_from_this();
        platform::runloop::RunLoop::current().post([weak] {
            if (auto self = weak.lock())
                self->asyncReplyFailed();
        });
        return;
    }
    connection_ = std::make_unique<platform::net::UrlConnection>(
        requestFor(url), static_cast<platform::net::UrlConnectionDelegate*>(this));
}

void NXHttpRequest::connectionDidReceiveData(platform::net::UrlConnection&, std::vector<std::uint8_t> const& data) {
    receiving_.insert(receiving_.end(), data.begin(), data.end());
}

void NXHttpRequest::connectionDidFinishLoading(platform::net::UrlConnection&) {
    // Checked only once whole, since a character may be split between two pieces. A reply that is
    // not UTF-8 counts as failed although it arrived.
    auto text = textOf(receiving_);
    if (text)
        asyncReplySyccess(*text);
    else
        asyncReplyFailed();
}

void NXHttpRequest::connectionDidFailWithError(platform::net::UrlConnection&, std::string const&) {
    asyncReplyFailed();
}

void NXHttpRequest::asyncReplySyccess(const std::string& reply) {
    // The local copy keeps the action alive if its callback sets another one.
    auto keep = requestSuccess_;
    keep->performCallWithObject(reply);
}

// A refused address, a network error and a reply that is not text all end here, and the action is
// not told which.
void NXHttpRequest::asyncReplyFailed() {
    auto keep = requestFailed_;
    keep->performCall();
}
