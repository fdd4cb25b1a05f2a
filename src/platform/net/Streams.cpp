/*
 * Turns readiness of a shared socket into delegate events for a reading and a writing stream.
 * scheduleInRunLoop() and open() may come in either order; events start once both are done. Each
 * subclass states its interest through watch(), and its onReady() turns poll flags into at most
 * one event per call. Ending or failing sets mDone, after which nothing more is sent.
 */
#include "platform/net/Streams.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform::net {

SocketHandle::~SocketHandle() {
    if (mFd >= 0)
        ::close(mFd);
}

Stream::~Stream() {
    // The source's callback captures this, so it must be stopped before the object goes.
    if (mSource)
        mSource->invalidate();
}

void Stream::scheduleInRunLoop(runloop::RunLoop& loop, runloop::Mode mode) {
    removeFromRunLoop();
    mLoop = &loop;
    mMode = mode;
    if (mOpen)
        updateInterest();
}

void Stream::removeFromRunLoop() {
    if (mSource)
        mSource->invalidate();
    mSource.reset();
    mLoop = nullptr;
}

void Stream::open() {
    // A stream that has ended or been closed cannot be opened again.
    if (mOpen || mDone)
        return;
    mOpen = true;
    updateInterest();
}

// May be called from the delegate's handler, since onReady() touches nothing after emitting.
void Stream::close() {
    mOpen = false;
    mDone = true;
    removeFromRunLoop();
    mSocket.reset();
}

void Stream::emit(StreamEvent event) {
    if (mDelegate)
        mDelegate->streamHandleEvent(*this, event);
}

void Stream::watch(bool read, bool write) {
    // Out of these conditions an existing source is silenced but kept, ready for its interest to
    // be set again.
    if (!mLoop || !mSocket || mDone || !mOpen) {
        if (mSource)
            mSource->setInterest(false, false);
        return;
    }
    if (!mSource) {
        mSource = mLoop->watchDescriptor(
            mSocket->fd(), read, write, [this](runloop::DescriptorSource&, short revents) { onReady(revents); }, mMode);
        return;
    }
    mSource->setInterest(read, write);
}

long InputStream::read(std::uint8_t* buffer, std::size_t length) {
    if (!mOpen || !mSocket)
        return -1;
    for (;;) {
        ssize_t const n = ::recv(mSocket->fd(), buffer, length, MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        return -1;
    }
}

void InputStream::updateInterest() { watch(true, false); }

void InputStream::onReady(short revents) {
    if (mDone)
        return;
    // Tested before hang-up, so bytes that arrived ahead of the peer's close are still offered.
    if (revents & POLLIN) {
        // Peek so the end of the stream is told once, as its own event.
        std::uint8_t probe;
        ssize_t const n = ::recv(mSocket->fd(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            emit(StreamEvent::HasBytesAvailable);
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // An ended socket stays readable, so interest must be dropped or the loop would wake for
        // it again and again.
        mDone = true;
        watch(false, false);
        emit(n == 0 ? StreamEvent::EndEncountered : StreamEvent::ErrorOccurred);
        return;
    }
    if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
        mDone = true;
        watch(false, false);
        emit((revents & POLLHUP) ? StreamEvent::EndEncountered : StreamEvent::ErrorOccurred);
    }
}

long OutputStream::write(std::uint8_t const* buffer, std::size_t length) {
    if (!mOpen || !mSocket)
        return -1;
    ssize_t n;
    do {
        n = ::send(mSocket->fd(), buffer, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // Every write is followed by a has-space event once there is room again.
    mArmed = true;
    // Also reached when the send failed for lack of room, so the caller can wait for the event and
    // retry. A short count leaves the rest to the caller.
    updateInterest();
    return n < 0 ? -1 : static_cast<long>(n);
}

void OutputStream::updateInterest() { watch(false, mArmed); }

void OutputStream::onReady(short revents) {
    if (mDone)
        return;
    if (revents & (POLLERR | POLLNVAL)) {
        mDone = true;
        watch(false, false);
        emit(StreamEvent::ErrorOccurred);
        return;
    }
    if (revents & POLLOUT) {
        // Cleared before the event, because a write() inside the handler sets it again and
        // clearing it afterwards would lose the next one. While it is clear, a socket with room
        // does not wake the loop.
        mArmed = false;
        updateInterest();
        emit(StreamEvent::HasSpaceAvailable);
        return;
    }
    if (revents & POLLHUP) {
        mDone = true;
        watch(false, false);
        emit(StreamEvent::EndEncountered);
    }
}

std::pair<std::shared_ptr<InputStream>, std::shared_ptr<OutputStream>> StreamPairWithSocket(int fd) {
    auto socket = std::make_shared<SocketHandle>(fd);
    return {std::make_shared<InputStream>(socket), std::make_shared<OutputStream>(socket)};
}

}  // namespace platform::net
