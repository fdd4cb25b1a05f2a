/*
 * Listens on one IPv4 address and hands each admitted connection on as a pair of streams. start
 * picks the address, opens the socket and schedules it on the current run loop; the socket then
 * calls onAccepted, which filters by subnet and passes the streams to the delegate. mBound links
 * the two steps, since the filter compares peers with it.
 */
#include "sharing/webexport/FennTCPServer.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>

#include "platform/runloop/RunLoop.h"

namespace sharing::webexport {

FennTCPServer::~FennTCPServer() { stop(); }

bool FennTCPServer::start(ServerError* error) {
    // A second start replaces the running socket instead of adding one.
    stop();
    auto fail = [&](int code) {
        if (error)
            *error = ServerError{"TCPServerErrorDomain", code};
        mSocket.reset();
        mBound.reset();
        return false;
    };
    std::optional<platform::net::LanAddress> address =
        mBindAddress ? mBindAddress : platform::net::LanAddress::current();
    // Having no address to bind reports the same code 1 as a failed bind.
    if (!address)
        return fail(1);
    platform::net::ListeningSocket::Failure failure;
    mSocket = platform::net::ListeningSocket::open(address->address, mPort, failure);
    if (!mSocket)
        return fail(failure == platform::net::ListeningSocket::Failure::Create ? 3 : 1);
    // Must be set before connections arrive, because onAccepted turns away every peer while it is
    // empty.
    mBound = address;
    // Connections are taken while a touch is tracked too.
    mSocket->schedule(platform::runloop::RunLoop::current(), platform::runloop::Mode::Common,
                      [this](int fd, sockaddr_in const& peer) { onAccepted(fd, peer); });
    // Published only when a service type is set (the download server sets none).
    if (!mType.empty()) {
        mPublisher = std::make_unique<platform::net::ServicePublisher>();
        mPublisher->publish(mType, mDomain, mName, mSocket->port());
    }
    return true;
}

// Can be called when nothing is running, and the result is true in every case. Connections already
// handed on are not touched.
bool FennTCPServer::stop() {
    mPublisher.reset();
    if (mSocket)
        mSocket->invalidate();
    mSocket.reset();
    mBound.reset();
    return true;
}

void FennTCPServer::onAccepted(int fd, sockaddr_in const& peer) {
    if (!mBound || !mBound->sameSubnet(ntohl(peer.sin_addr.s_addr))) {
        ::close(fd);
        return;
    }
    std::vector<std::uint8_t> address(sizeof peer);
    std::memcpy(address.data(), &peer, sizeof peer);
    auto [input, output] = platform::net::StreamPairWithSocket(fd);
    handleNewConnectionFromAddressInputStreamOutputStream(address, input, output);
}

void FennTCPServer::handleNewConnectionFromAddressInputStreamOutputStream(
    std::optional<std::vector<std::uint8_t>> const& address, std::shared_ptr<platform::net::InputStream> const& input,
    std::shared_ptr<platform::net::OutputStream> const& output) {
    if (mDelegate)
        mDelegate->fennTCPServerDidReceiveConnectionFromAddressInputStreamOutputStream(*this, address, input, output);
}

}  // namespace sharing::webexport
