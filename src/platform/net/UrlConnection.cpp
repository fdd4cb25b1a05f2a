/*
 * Fetches one address with libcurl on a worker thread and reports to a delegate on the run loop of
 * the thread that made the connection. The constructor starts the transfer at once; run() drives
 * it, and writeBody() passes the body on in pieces. Events travel as posted closures in the order
 * response, data, then finish or failure. The Shared block is held by the connection, the worker
 * and each queued event, and its cancelled flag stops the worker and silences events still
 * waiting.
 */
#include "platform/net/UrlConnection.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/runloop/RunLoop.h"

namespace platform::net {

namespace {

// curl's global setup must be complete before a worker uses the library, and connections may be
// made on several threads.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Shared by the connection, its worker thread and the events on their way.
struct UrlConnection::Shared {
    std::atomic<bool> cancelled{false};
    // Made by the constructor and freed by the destructor, not by the worker, so that cancel() can
    // wake it at any time between.
    CURLM* multi = nullptr;
    runloop::RunLoop* loop = nullptr;
    // Read on the loop's thread only.
    UrlConnectionDelegate* delegate = nullptr;
    UrlConnection* owner = nullptr;

    // The worker's side of one transfer.
    struct Transfer {
        // Lives on the stack of run(), which curl reaches through CURLOPT_WRITEDATA.
        std::shared_ptr<Shared> shared;
        CURL* easy = nullptr;
        std::size_t maxBytes = 0;
        std::size_t received = 0;
        bool responded = false;
        bool tooLarge = false;
    };

    bool isCancelled() const { return cancelled.load(std::memory_order_acquire); }

    // The call runs on the loop's thread unless the connection was
    // cancelled before it got there.
    template <class F>
    static void deliver(std::shared_ptr<Shared> const& self, F call) {
        // The closure keeps Shared alive but not the connection. The flag is checked when the
        // event runs, before owner is touched, so an event that outlives the connection does
        // nothing; this relies on the connection being destroyed on the loop's thread.
        self->loop->post([self, call = std::move(call)]() mutable {
            if (self->isCancelled() || !self->delegate)
                return;
            call(*self->delegate, *self->owner);
        });
    }

    static void fail(std::shared_ptr<Shared> const& self, std::string message) {
        deliver(self, [message = std::move(message)](UrlConnectionDelegate& d, UrlConnection& c) {
            d.connectionDidFailWithError(c, message);
        });
    }

    // Sends the status once, on the first piece of body or, for an empty body, just before the
    // finish.
    static void respond(Transfer& t) {
        if (t.responded)
            return;
        t.responded = true;
        UrlResponse response;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
        deliver(t.shared, [response](UrlConnectionDelegate& d, UrlConnection& c) {
            d.connectionDidReceiveResponse(c, response);
        });
    }

    static std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        std::size_t const n = size * count;
        // Taking fewer bytes than offered makes curl abort the transfer.
        if (t.shared->isCancelled())
            return 0;
        respond(t);
        // Subtracting cannot wrap, as received never passes maxBytes, whereas a sum could
        // overflow. With a limit of 100 and 90 received, a piece of 20 exceeds the 10 left and is
        // refused whole.
        if (n > t.maxBytes - t.received) {
            t.tooLarge = true;
            return 0;
        }
        t.received += n;
        // Copied because curl's buffer is valid only during this call.
        std::vector<std::uint8_t> piece(data, data + n);
        deliver(t.shared, [piece = std::move(piece)](UrlConnectionDelegate& d, UrlConnection& c) {
            d.connectionDidReceiveData(c, piece);
        });
        return n;
    }

    static void run(std::shared_ptr<Shared> const& shared, UrlRequest const& request);
};

void UrlConnection::Shared::run(std::shared_ptr<Shared> const& shared, UrlRequest const& request) {
    CURLM* multi = shared->multi;
    CURL* easy = multi ? curl_easy_init() : nullptr;
    if (!easy) {
        fail(shared, "cannot start a transfer");
        return;
    }
    Transfer t{.shared = shared, .easy = easy, .maxBytes = request.maxReplyBytes};
    char errors[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // A redirect never leaves encryption.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
    // Curl wants milliseconds, so 2.5 becomes 2500; it takes 0 as no limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000.0));
    // Stops early when the server declares too large a size; writeBody() counts the bytes when it
    // declares none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));
    // Keeps curl from using signals for timeouts, which does not suit a worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Shared::writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);

    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!shared->isCancelled()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        // With no transfer running and no result queued, waiting longer would bring nothing; this
        // becomes a failure below.
        if (done || running == 0)
            break;
        // Woken at once by cancel().
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // A cancelled transfer reports nothing. Otherwise the size test must precede the general
    // error, because a refused piece ends as a write error whose text would hide the cause.
    if (!shared->isCancelled()) {
        if (!done)
            fail(shared, "transfer ended without a result");
        else if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            fail(shared, "reply larger than " + std::to_string(request.maxReplyBytes) + " bytes");
        else if (result != CURLE_OK)
            fail(shared, std::string(curl_easy_strerror(result)) + (errors[0] ? std::string(": ") + errors : ""));
        else {
            respond(t);
            deliver(shared, [](UrlConnectionDelegate& d, UrlConnection& c) { d.connectionDidFinishLoading(c); });
        }
    }
    // The handle leaves the multi before it is destroyed, and the header list goes last because
    // curl uses it without copying.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
}

UrlConnection::UrlConnection(UrlRequest request, UrlConnectionDelegate* delegate)
    : mRequest(std::move(request)), mShared(std::make_shared<Shared>()) {
    GlobalInit();
    mShared->multi = curl_multi_init();
    // Fixes where events are delivered: the loop of the constructing thread.
    mShared->loop = &runloop::RunLoop::current();
    mShared->delegate = delegate;
    mShared->owner = this;
    // Started last, when Shared is filled in. The worker gets its own copies and does not refer to
    // the connection.
    mWorker = std::thread([shared = mShared, request = mRequest] { Shared::run(shared, request); });
}

// The order matters: cancelling wakes the worker, joining waits until it has left curl, and only
// then can the multi handle be freed.
UrlConnection::~UrlConnection() {
    cancel();
    if (mWorker.joinable())
        mWorker.join();
    if (mShared->multi)
        curl_multi_cleanup(mShared->multi);
}

void UrlConnection::cancel() {
    // The flag is set before the wake-up, so the woken worker sees it; later calls find it set and
    // return.
    if (mShared->cancelled.exchange(true, std::memory_order_acq_rel) || !mShared->multi)
        return;
    curl_multi_wakeup(mShared->multi);
}

}  // namespace platform::net
