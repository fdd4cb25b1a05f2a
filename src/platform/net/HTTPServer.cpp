/*
 * Runs a libmicrohttpd daemon from the run loop and passes its requests to HTTPConnection objects.
 * A ready socket or the timer calls pump, which lets the daemon work once and then renews the
 * watches to match what it waits for next. During that work the daemon calls back into the static
 * functions of Core: accept, connectionEvent, onRequest and requestEnded. The connection object
 * lives as long as its socket, while a Request lives for one exchange. A hook may stop the server
 * from within a pass, so the depth counter decides whether the daemon goes down at once or from a
 * posted task.
 */
#include "platform/net/HTTPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/select.h>

#include <charconv>
#include <cstring>
#include <map>

#include "platform/net/ServicePublisher.h"
#include "platform/runloop/RunLoop.h"

namespace platform::net {

namespace {

// Progress of one request, kept in the daemon's per-request context. onRequest creates it on its
// first call and requestEnded deletes it.
struct Request {
    bool started = false;
    bool answered = false;  // a response was queued
    bool refused = false;   // answered before the body; the rest is dropped
};

std::string ReasonPage(int status) {
    switch (status) {
        case 404: return "<html><body>Not found</body></html>";
        case 405: return "<html><body>Method not allowed</body></html>";
        case 411: return "<html><body>Length required</body></html>";
        case 413: return "<html><body>The file is too large</body></html>";
        case 431: return "<html><body>Request head too large</body></html>";
        default: return "<html><body>Bad request</body></html>";
    }
}

}  // namespace

// State the daemon's callbacks reach through a raw pointer, so it must stay at one address while
// the daemon lives. It is shared so that a postponed shutdown can outlive the HTTPServer.
struct HTTPServer::Core {
    MHD_Daemon* daemon = nullptr;
    ConnectionClass factory;
    std::filesystem::path documentRoot;
    HTTPServerLimits limits;
    LanAddress bound;
    runloop::RunLoop* loop = nullptr;
    // The daemon's sockets, watched as it asks after every pass.
    std::map<int, std::shared_ptr<runloop::DescriptorSource>> sources;
    std::shared_ptr<runloop::Timer> timer;
    int depth = 0;  // inside MHD_run
    // Set when stop() is called during a pass; pump then neither runs the daemon nor renews the
    // watches.
    bool stopping = false;

    ~Core() { shutDown(); }

    // The callbacks hold a raw pointer to this Core, so they must be invalidated before it goes
    // away.
    void unwatch() {
        for (auto& [fd, source] : sources)
            source->invalidate();
        sources.clear();
        if (timer)
            timer->invalidate();
        timer.reset();
    }

    // The watches go first, so the loop is not left watching descriptors the daemon closes. A
    // second call finds no daemon and does nothing, which lets the destructor call it again.
    void shutDown() {
        unwatch();
        if (daemon) {
            MHD_Daemon* d = daemon;
            // Cleared before the daemon stops, because stopping it runs the end-of-request and
            // connection callbacks, and code they reach must already see no daemon.
            daemon = nullptr;
            MHD_stop_daemon(d);
        }
    }

    void pump() {
        if (!daemon || stopping)
            return;
        ++depth;
        MHD_run(daemon);
        --depth;
        // A hook may have stopped the server during the run; renewing the watches now would bring
        // back those that stop() removed.
        if (stopping || !daemon)
            return;
        rearm();
    }

    // Level-triggered watches of what the daemon waits for: a peer that
    // sends its last bytes and leaves at once is still seen to leave.
    void rearm() {
        fd_set readable, writable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        MHD_socket highest = -1;
        // On failure the -1 makes the first loop below drop every watch and the second add none.
        if (MHD_get_fdset(daemon, &readable, &writable, &failed, &highest) != MHD_YES)
            highest = -1;
        // Drops descriptors the daemon no longer waits on. The comparison with highest comes
        // first: with highest at 7, a source for 9 goes without a look at the sets.
        for (auto it = sources.begin(); it != sources.end();) {
            if (it->first > highest || (!FD_ISSET(it->first, &readable) && !FD_ISSET(it->first, &writable))) {
                it->second->invalidate();
                it = sources.erase(it);
            } else {
                ++it;
            }
        }
        for (int fd = 0; fd <= highest; ++fd) {
            bool const read = FD_ISSET(fd, &readable), write = FD_ISSET(fd, &writable);
            if (!read && !write)
                continue;
            // The lookup inserts an empty pointer for a new descriptor, which tells it apart from
            // one already watched.
            auto& source = sources[fd];
            if (source) {
                source->setInterest(read, write);
            } else {
                source = loop->watchDescriptor(
                    fd, read, write, [this](runloop::DescriptorSource&, short) { pump(); }, runloop::Mode::Common);
            }
        }
        if (timer)
            timer->invalidate();
        timer.reset();
        MHD_UNSIGNED_LONG_LONG ms = 0;
        // No timer is set when the daemon has no deadline. 1500 ms becomes a 1.5 s one-shot, and 0
        // asks for another pass without waiting for a socket.
        if (MHD_get_timeout(daemon, &ms) == MHD_YES)
            timer = loop->scheduleTimer(
                double(ms) / 1000.0, false, [this] { pump(); }, runloop::Mode::Common);
    }

    // Asked for each new peer before any request is read; MHD_NO closes the connection. The subnet
    // test takes the address in host byte order, hence ntohl.
    static MHD_Result accept(void* cls, sockaddr const* addr, socklen_t len) {
        auto* core = static_cast<Core*>(cls);
        if (addr->sa_family != AF_INET || len < socklen_t(sizeof(sockaddr_in)))
            return MHD_NO;
        auto const* sin = reinterpret_cast<sockaddr_in const*>(addr);
        return core->bound.sameSubnet(ntohl(sin->sin_addr.s_addr)) ? MHD_YES : MHD_NO;
    }

    // Ties a handler object to the socket: made when the connection opens, deleted when it closes.
    // Without a factory the plain HTTPConnection serves files.
    static void connectionEvent(void* cls, MHD_Connection*, void** context, MHD_ConnectionNotificationCode code) {
        auto* core = static_cast<Core*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            std::unique_ptr<HTTPConnection> c = core->factory ? core->factory() : std::make_unique<HTTPConnection>();
            c->mDocumentRoot = core->documentRoot;
            *context = c.release();  // the daemon holds it until the connection closes
        } else {
            std::unique_ptr<HTTPConnection>(static_cast<HTTPConnection*>(*context)).reset();
            *context = nullptr;
        }
    }

    static void requestEnded(void*, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code) {
        std::unique_ptr<Request> request(static_cast<Request*>(*context));
        *context = nullptr;
        if (!request)
            return;
        // An answered request needs no notice, even if sending the answer then failed. Refused
        // requests count as answered, so a handler that turned down a body is not told again.
        if (!request->answered && code != MHD_REQUEST_TERMINATED_COMPLETED_OK) {
            if (auto* c = handlerOf(connection))
                c->requestDidNotComplete();
        }
    }

    static HTTPConnection* handlerOf(MHD_Connection* connection) {
        auto const* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<HTTPConnection*>(info->socket_context) : nullptr;
    }

    // Queues a short built-in page. The text is copied because callers pass a temporary, while the
    // daemon sends it after this function returns.
    static MHD_Result queue(MHD_Connection* connection, Request& request, int status, std::string const& page,
                            char const* allow = nullptr) {
        MHD_Response* r =
            MHD_create_response_from_buffer(page.size(), const_cast<char*>(page.data()), MHD_RESPMEM_MUST_COPY);
        if (!r)
            return MHD_NO;
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8");
        if (allow)
            MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, allow);
        MHD_Result const ok = MHD_queue_response(connection, unsigned(status), r);
        // Gives up this function's own reference; a queued response stays alive until the daemon
        // has sent it.
        MHD_destroy_response(r);
        request.answered = true;
        return ok;
    }

    static MHD_Result queue(MHD_Connection* connection, Request& request, HTTPResponse const& response) {
        MHD_Response* r = nullptr;
        if (auto const* file = dynamic_cast<HTTPFileResponse const*>(&response)) {
            // The file may have changed since the handler looked at it, so type and size are read
            // from the open descriptor. O_NOFOLLOW fails on a link in the last path component,
            // which ends in the 404 page.
            int const fd = ::open(file->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                if (fd >= 0)
                    ::close(fd);
                return queue(connection, request, 404, ReasonPage(404));
            }
            r = MHD_create_response_from_fd64(std::uint64_t(st.st_size), fd);  // takes the descriptor
            // The daemon owns the descriptor once the response exists; if creation fails it is
            // still ours to close.
            if (!r)
                ::close(fd);
        } else if (auto const* data = dynamic_cast<HTTPDataResponse const*>(&response)) {
            r = MHD_create_response_from_buffer(data->data().size(), const_cast<std::uint8_t*>(data->data().data()),
                                                MHD_RESPMEM_MUST_COPY);
        }
        // A response that is neither a file nor data has no body to send, so the connection is
        // closed.
        if (!r)
            return MHD_NO;
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType().c_str());
        MHD_Result const ok = MHD_queue_response(connection, unsigned(response.status()), r);
        MHD_destroy_response(r);
        request.answered = true;
        return ok;
    }

    // Adds one header to the running total: "Host" with "a.b" adds 4 + 3 + 4 = 11. MHD_YES keeps
    // the iteration going.
    static MHD_Result countHead(void* cls, MHD_ValueKind, char const* key, char const* value) {
        *static_cast<std::size_t*>(cls) += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
        return MHD_YES;
    }

    // The daemon calls this several times for one request: first with the head alone, then for
    // each piece of the body, and last with a size of 0 to ask for the answer. The first call
    // makes all the checks, so a refusal happens before any body byte reaches the handler.
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, char const* url, char const* method, char const*,
                                char const* upload, std::size_t* uploadSize, void** context) {
        auto* core = static_cast<Core*>(cls);
        HTTPConnection* handler = handlerOf(connection);
        if (!handler)
            return MHD_NO;
        auto* request = static_cast<Request*>(*context);
        if (!request) {
            request = std::make_unique<Request>().release();  // until the request ends
            *context = request;
        }
        std::string const path = url ? url : "/";
        std::string const verb = method ? method : "";
        if (!request->started) {
            request->started = true;
            // The handler may have served an earlier request on this connection, so its counts
            // start afresh.
            handler->mContentLength = 0;
            handler->mReceived = 0;
            std::size_t head = path.size() + verb.size();
            MHD_get_connection_values(connection, MHD_HEADER_KIND, &countHead, &head);
            if (head > core->limits.headBytes)
                return refuse(connection, *request, 431);
            if (!handler->supportsMethodAtPath(verb, path)) {
                std::string allow;
                // The handler itself is asked about each method, so the Allow header follows an
                // override. The default connection gives "GET, HEAD".
                for (char const* m : {"GET", "HEAD", "POST"})
                    if (handler->supportsMethodAtPath(m, path))
                        allow += (allow.empty() ? "" : ", ") + std::string(m);
                request->refused = true;
                return queue(connection, *request, 405, ReasonPage(405), allow.c_str());
            }
            char const* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            char const* chunked =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
            std::uint64_t declared = 0;
            if (length) {
                auto const end = length + std::strlen(length);
                auto [p, ec] = std::from_chars(length, end, declared);
                // The whole value must be one number: "12x", "-5", an empty value and one beyond
                // 64 bits all get 400.
                if (ec != std::errc{} || p != end)
                    return refuse(connection, *request, 400);
            } else if (chunked) {
                // The size must be known to be checked before any byte is kept.
                return refuse(connection, *request, 411);
            }
            if (declared > 0) {
                handler->mContentLength = declared;
                if (!handler->prepareForBodyWithSize(declared))
                    return refuse(connection, *request, 413);
            }
            // Returning MHD_YES with no response queued lets the daemon read on and call again.
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // Setting the size to 0 marks the piece as consumed. This is done for a refused
            // request too, whose remaining body is taken in and dropped.
            std::size_t const n = *uploadSize;
            *uploadSize = 0;
            if (request->refused || request->answered)
                return MHD_YES;
            handler->mReceived += n;
            handler->processBodyData({reinterpret_cast<std::uint8_t const*>(upload), n});
            return MHD_YES;
        }
        if (request->answered)
            return MHD_YES;
        std::unique_ptr<HTTPResponse> response = handler->httpResponseForMethodURI(verb, path);
        handler->mContentLength = 0;
        // The hook ran: a connection that fails from here on ended its request.
        request->answered = true;
        if (!response)
            return queue(connection, *request, 404, ReasonPage(404));
        return queue(connection, *request, *response);
    }

    // For refusals made before the body. The flag makes later calls discard whatever the peer
    // still sends.
    static MHD_Result refuse(MHD_Connection* connection, Request& request, int status) {
        request.refused = true;
        return queue(connection, request, status, ReasonPage(status));
    }
};

HTTPServer::HTTPServer() = default;

HTTPServer::~HTTPServer() { stop(); }

// Starting a running server restarts it. The settings are copied into the new Core, so a setter
// called later takes effect at the next start. Call it on the thread whose run loop is to drive
// the server.
bool HTTPServer::start(std::string* error) {
    stop();
    auto fail = [&](char const* why) {
        if (error)
            *error = why;
        mCore.reset();
        mBound.reset();
        return false;
    };
    std::optional<LanAddress> address = mBindAddress ? mBindAddress : LanAddress::current();
    if (!address)
        return fail("No network address to serve on.");
    auto core = std::make_shared<Core>();
    core->factory = mFactory;
    core->documentRoot = mDocumentRoot;
    core->limits = mLimits;
    core->bound = *address;
    core->loop = &runloop::RunLoop::current();
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(mPort);
    sin.sin_addr.s_addr = htonl(address->address);
    // Room for the head plus a body piece of up to 32 KiB per read.
    std::size_t const memory = std::max<std::size_t>(mLimits.headBytes * 2, 8192) + 32768;
    // No flag for an internal thread is given, so the daemon works only when pump runs it. The
    // options are variadic, so each value must have exactly the type its option expects.
    core->daemon =
        MHD_start_daemon(MHD_NO_FLAG, 0, &Core::accept, core.get(), &Core::onRequest, core.get(), MHD_OPTION_SOCK_ADDR,
                         reinterpret_cast<sockaddr*>(&sin), MHD_OPTION_CONNECTION_LIMIT, mLimits.connections,
                         MHD_OPTION_PER_IP_CONNECTION_LIMIT, mLimits.connectionsPerPeer, MHD_OPTION_CONNECTION_TIMEOUT,
                         mLimits.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory, MHD_OPTION_NOTIFY_COMPLETED,
                         &Core::requestEnded, core.get(), MHD_OPTION_NOTIFY_CONNECTION, &Core::connectionEvent,
                         core.get(), MHD_OPTION_END);
    if (!core->daemon)
        return fail("The server cannot listen on its address and port.");
    // Requests are served while a touch is tracked too (common mode).
    core->rearm();
    // Must come before publishing, since listeningPort() reads the port through mCore. With port 0
    // that is how the published port becomes the real one.
    mCore = std::move(core);
    mBound = address;
    if (!mType.empty()) {
        mPublisher = std::make_unique<ServicePublisher>();
        mPublisher->publish(mType, mDomain, mName, listeningPort());
    }
    return true;
}

void HTTPServer::stop() {
    mPublisher.reset();
    mBound.reset();
    if (!mCore)
        return;
    // Taken out of the member first, so a hook that runs during shutdown sees a stopped server and
    // its own stop() returns early.
    std::shared_ptr<Core> core = std::move(mCore);
    if (core->depth > 0) {
        // Inside one of its own hooks: the daemon cannot stop under itself.
        core->stopping = true;
        core->unwatch();
        // The task's copy keeps the Core alive even if the server is destroyed meanwhile. Until it
        // runs, the daemon still holds its port.
        core->loop->post([core] { core->shutDown(); });
        return;
    }
    core->shutDown();
}

bool HTTPServer::isRunning() const { return mCore && mCore->daemon; }

std::uint16_t HTTPServer::listeningPort() const {
    if (!isRunning())
        return 0;
    // Asks the daemon rather than returning mPort, which may be 0.
    auto const* info = MHD_get_daemon_info(mCore->daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

unsigned HTTPServer::connectionCount() const {
    if (!isRunning())
        return 0;
    // Counts open sockets, including kept-alive ones with no request in progress.
    auto const* info = MHD_get_daemon_info(mCore->daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
    return info ? info->num_connections : 0;
}

}  // namespace platform::net
