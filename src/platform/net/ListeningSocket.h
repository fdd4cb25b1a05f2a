#pragma once
// A non-blocking IPv4 listening socket whose accepted connections arrive on
// the main run loop.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/runloop/RunLoop.h"

namespace platform::net {

class ListeningSocket {
public:
    // fd: the new connection (the handler owns it); peer: its address.
    using AcceptHandler = std::function<void(int fd, sockaddr_in const& peer)>;

    enum class Failure { None, Create, Bind };
    // address and port in host order; port 0 takes a free one. SO_REUSEADDR set.
    static std::unique_ptr<ListeningSocket> open(std::uint32_t address, std::uint16_t port, Failure& failure);
    ~ListeningSocket();
    ListeningSocket(ListeningSocket const&) = delete;
    ListeningSocket& operator=(ListeningSocket const&) = delete;

    std::uint16_t port() const { return mPort; }
    int descriptor() const { return mFd; }
    void schedule(runloop::RunLoop& loop, runloop::Mode mode, AcceptHandler handler);
    void invalidate();

private:
    ListeningSocket(int fd, std::uint16_t port) : mFd(fd), mPort(port) {}
    void acceptOne();
    int mFd;
    std::uint16_t mPort;
    AcceptHandler mHandler;
    std::shared_ptr<runloop::DescriptorSource> mSource;
};

}  // namespace platform::net
