#pragma once
// The download server's listening socket. It binds the address it is given
// (the one shown to the user), never every interface, and turns away peers
// outside that address's subnet.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/LanAddress.h"
#include "platform/net/ListeningSocket.h"
#include "platform/net/ServicePublisher.h"
#include "platform/net/Streams.h"

namespace sharing::webexport {

struct ServerError {
    std::string domain;  // "TCPServerErrorDomain"
    int code = 0;        // 3: no socket, 1: the address or port cannot be bound
};

class FennTCPServer;

class FennTCPServerDelegate {
public:
    virtual ~FennTCPServerDelegate() = default;
    virtual void fennTCPServerDidReceiveConnectionFromAddressInputStreamOutputStream(
        FennTCPServer& server, std::optional<std::vector<std::uint8_t>> const& address,
        std::shared_ptr<platform::net::InputStream> const& input,
        std::shared_ptr<platform::net::OutputStream> const& output) = 0;
};

class FennTCPServer {
public:
    FennTCPServer() = default;
    virtual ~FennTCPServer();
    FennTCPServer(FennTCPServer const&) = delete;
    FennTCPServer& operator=(FennTCPServer const&) = delete;

    bool start(ServerError* error = nullptr);
    bool stop();
    virtual void handleNewConnectionFromAddressInputStreamOutputStream(
        std::optional<std::vector<std::uint8_t>> const& address,
        std::shared_ptr<platform::net::InputStream> const& input,
        std::shared_ptr<platform::net::OutputStream> const& output);

    std::uint16_t port() const { return mPort; }
    void setPort(std::uint16_t port) { mPort = port; }
    // The port actually bound while running (differs from port() when 0 was asked).
    std::uint16_t boundPort() const { return mSocket ? mSocket->port() : 0; }
    std::string const& type() const { return mType; }
    void setType(std::string const& type) { mType = type; }
    std::string const& name() const { return mName; }
    void setName(std::string const& name) { mName = name; }
    std::string const& domain() const { return mDomain; }
    void setDomain(std::string const& domain) { mDomain = domain; }
    FennTCPServerDelegate* delegate() const { return mDelegate; }
    void setDelegate(FennTCPServerDelegate* delegate) { mDelegate = delegate; }
    // The address to bind; none means the machine's LAN address at start.
    void setBindAddress(std::optional<platform::net::LanAddress> address) { mBindAddress = std::move(address); }
    std::optional<platform::net::LanAddress> const& boundAddress() const { return mBound; }
    bool isRunning() const { return mSocket != nullptr; }
    platform::net::ServicePublisher* publisher() const { return mPublisher.get(); }

protected:
    // Peers turned away are closed before any stream exists.
    virtual void onAccepted(int fd, sockaddr_in const& peer);

private:
    FennTCPServerDelegate* mDelegate = nullptr;
    std::string mDomain;
    std::string mName;
    std::string mType;
    std::uint16_t mPort = 0;
    std::optional<platform::net::LanAddress> mBindAddress;
    std::optional<platform::net::LanAddress> mBound;
    std::unique_ptr<platform::net::ListeningSocket> mSocket;
    std::unique_ptr<platform::net::ServicePublisher> mPublisher;
};

}  // namespace sharing::webexport
