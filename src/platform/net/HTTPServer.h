#pragma once
// An HTTP server over libmicrohttpd, driven from the main run loop with no
// thread of its own: the sockets the daemon waits on are run-loop sources
// (level-triggered, since the daemon's edge-triggered epoll mode can miss a
// peer that leaves right after its last bytes) and its next timeout a
// one-shot timer. It binds one address (the one shown to the
// user), turns away peers outside that address's subnet, and bounds what
// one peer can hold: connections, per-peer connections, idle time and the
// request head.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HTTPConnection.h"
#include "platform/net/LanAddress.h"

namespace platform::net {

class ServicePublisher;

struct HTTPServerLimits {
    unsigned connections = 8;
    unsigned connectionsPerPeer = 4;
    unsigned idleSeconds = 30;
    std::size_t headBytes = 8192;
};

class HTTPServer {
public:
    using ConnectionClass = std::function<std::unique_ptr<HTTPConnection>()>;

    HTTPServer();
    ~HTTPServer();
    HTTPServer(HTTPServer const&) = delete;
    HTTPServer& operator=(HTTPServer const&) = delete;

    void setConnectionClass(ConnectionClass factory) { mFactory = std::move(factory); }
    std::filesystem::path const& documentRoot() const { return mDocumentRoot; }
    void setDocumentRoot(std::filesystem::path root) { mDocumentRoot = std::move(root); }
    std::uint16_t port() const { return mPort; }
    // 0 takes a free port (tests); listeningPort() then tells which.
    void setPort(std::uint16_t port) { mPort = port; }
    // The address to bind; none means the machine's LAN address at start.
    void setBindAddress(std::optional<LanAddress> address) { mBindAddress = std::move(address); }
    // A service type such as "_http._tcp." publishes the server while it
    // runs; empty publishes nothing.
    std::string const& type() const { return mType; }
    void setType(std::string type) { mType = std::move(type); }
    std::string const& domain() const { return mDomain; }
    void setDomain(std::string domain) { mDomain = std::move(domain); }
    // Empty: the machine's host name.
    std::string const& name() const { return mName; }
    void setName(std::string name) { mName = std::move(name); }
    HTTPServerLimits const& limits() const { return mLimits; }
    void setLimits(HTTPServerLimits limits) { mLimits = limits; }

    // False, with a sentence in error, when there is no address to bind or
    // the daemon cannot listen (the port is taken).
    bool start(std::string* error = nullptr);
    // Closes every connection. Safe from inside a connection's hook: the
    // daemon then goes down at the loop's next pass.
    void stop();
    bool isRunning() const;
    std::uint16_t listeningPort() const;
    std::optional<LanAddress> const& boundAddress() const { return mBound; }
    unsigned connectionCount() const;
    ServicePublisher* publisher() const { return mPublisher.get(); }

    struct Core;

private:
    ConnectionClass mFactory;
    std::filesystem::path mDocumentRoot;
    std::uint16_t mPort = 8080;
    std::optional<LanAddress> mBindAddress;
    std::optional<LanAddress> mBound;
    std::string mType;
    std::string mDomain = "local.";
    std::string mName;
    HTTPServerLimits mLimits;
    std::shared_ptr<Core> mCore;
    std::unique_ptr<ServicePublisher> mPublisher;
};

}  // namespace platform::net
