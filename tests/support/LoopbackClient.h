#pragma once
// A plain socket client of a server on loopback, pumping the server's run
// loop while it sends and waits, so one thread plays both sides.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/runloop/RunLoop.h"

namespace orbel::test {

class LoopbackClient {
public:
    // from: the local loopback address to connect from (127.0.0.x).
    LoopbackClient(std::uint16_t port, std::uint32_t from = 0x7F000001) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(port);
        sin.sin_addr.s_addr = htonl(0x7F000001);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0;
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~LoopbackClient() { close(); }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    LoopbackClient(LoopbackClient const&) = delete;
    LoopbackClient& operator=(LoopbackClient const&) = delete;
    bool connected() const { return connected_; }
    void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }
    // Sends everything, pumping the loop while the socket is full.
    void send(platform::runloop::RunLoop& loop, std::string const& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            ssize_t const n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n > 0)
                at += std::size_t(n);
            else if (n < 0 && errno != EAGAIN)
                return;
            loop.runDue();
        }
    }
    // Pumps the loop until the reply is whole (by its Content-Length), the
    // peer closes, or seconds pass; returns all that arrived.
    std::string receive(platform::runloop::RunLoop& loop, double seconds = 5.0) { return pump(loop, seconds, true); }
    // The same, but on until the peer closes.
    std::string receiveAll(platform::runloop::RunLoop& loop, double seconds = 5.0) {
        return pump(loop, seconds, false);
    }
    bool closed() const { return closed_; }

private:
    std::string pump(platform::runloop::RunLoop& loop, double seconds, bool untilWhole) {
        auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            loop.runDue();
            char buffer[65536];
            ssize_t const n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                got_.append(buffer, std::size_t(n));
                if (untilWhole && whole())
                    break;
                continue;
            }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return got_;
    }
    bool whole() const {
        auto const head = got_.find("\r\n\r\n");
        if (head == std::string::npos)
            return false;
        auto const at = got_.find("Content-Length: ");
        if (at == std::string::npos || at > head)
            return false;
        return got_.size() >= head + 4 + std::stoul(got_.substr(at + 16));
    }
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string got_;
};

}  // namespace orbel::test
