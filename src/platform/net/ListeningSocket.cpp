/*
 * Opens a listening TCP socket and passes each accepted connection to a handler from the run loop.
 * open() does the setup that can fail and builds the object only once the socket listens;
 * schedule() then starts the watch that leads to acceptOne(), and invalidate() ends it while the
 * socket stays open.
 */
#include "platform/net/ListeningSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

std::unique_ptr<ListeningSocket> ListeningSocket::open(std::uint32_t address, std::uint16_t port, Failure& failure) {
    failure = Failure::None;
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        failure = Failure::Create;
        return nullptr;
    }
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = htonl(address);
    // Both failures report Bind, and the descriptor is closed here because no object owns it yet.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        failure = Failure::Bind;
        return nullptr;
    }
    // Reads back the real port, which the kernel chose if 0 was asked for.
    socklen_t len = sizeof sin;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
    return std::unique_ptr<ListeningSocket>(new ListeningSocket(fd, ntohs(sin.sin_port)));
}

ListeningSocket::~ListeningSocket() {
    // The watch ends before the close, as the kernel may reuse the number.
    invalidate();
    if (mFd >= 0)
        ::close(mFd);
}

void ListeningSocket::schedule(runloop::RunLoop& loop, runloop::Mode mode, AcceptHandler handler) {
    invalidate();
    mHandler = std::move(handler);
    mSource = loop.watchDescriptor(
        mFd, true, false, [this](runloop::DescriptorSource&, short) { acceptOne(); }, mode);
}

void ListeningSocket::invalidate() {
    if (mSource)
        mSource->invalidate();
    mSource.reset();
}

// One connection per readiness: the handler may close this socket, and the
// next waiting connection keeps the descriptor ready for the next pass.
void ListeningSocket::acceptOne() {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int const fd = ::accept4(mFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;  // taken back by the peer, or a passing failure
    // The copy keeps the callable alive if it destroys this socket or schedules it anew.
    auto handler = mHandler;
    if (handler)
        handler(fd, peer);
    else
        ::close(fd);
}

}  // namespace platform::net
