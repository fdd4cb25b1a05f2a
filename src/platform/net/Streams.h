#pragma once
// Byte streams over one connected socket, driven by the main run loop, in
// the manner of the platform's socket streams: an input stream announces
// bytes to read, an output stream announces room to write once after it
// opens and again after every write.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/runloop/RunLoop.h"

namespace platform::net {

enum class StreamEvent { HasBytesAvailable, HasSpaceAvailable, ErrorOccurred, EndEncountered };

class Stream;

class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void streamHandleEvent(Stream& stream, StreamEvent event) = 0;
};

// The socket both streams of a connection share; closed with the last.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : mFd(fd) {}
    ~SocketHandle();
    SocketHandle(SocketHandle const&) = delete;
    SocketHandle& operator=(SocketHandle const&) = delete;
    int fd() const { return mFd; }

private:
    int mFd;
};

class Stream {
public:
    virtual ~Stream();
    void setDelegate(StreamDelegate* delegate) { mDelegate = delegate; }
    StreamDelegate* delegate() const { return mDelegate; }
    void scheduleInRunLoop(runloop::RunLoop& loop, runloop::Mode mode);
    void removeFromRunLoop();
    void open();
    // Stops every event; the socket closes when both streams have closed.
    void close();
    bool isOpen() const { return mOpen; }

protected:
    explicit Stream(std::shared_ptr<SocketHandle> socket) : mSocket(std::move(socket)) {}
    virtual void onReady(short revents) = 0;
    virtual void updateInterest() = 0;
    void emit(StreamEvent event);
    void watch(bool read, bool write);

    std::shared_ptr<SocketHandle> mSocket;
    std::shared_ptr<runloop::DescriptorSource> mSource;
    runloop::RunLoop* mLoop = nullptr;
    runloop::Mode mMode = runloop::Mode::Default;
    StreamDelegate* mDelegate = nullptr;
    bool mOpen = false;
    bool mDone = false;  // ended or failed: no more events
};

class InputStream final : public Stream {
public:
    explicit InputStream(std::shared_ptr<SocketHandle> socket) : Stream(std::move(socket)) {}
    // Bytes read; 0 at the end of the stream, -1 when nothing is there yet
    // or the stream failed.
    long read(std::uint8_t* buffer, std::size_t length);

private:
    void onReady(short revents) override;
    void updateInterest() override;
};

class OutputStream final : public Stream {
public:
    explicit OutputStream(std::shared_ptr<SocketHandle> socket) : Stream(std::move(socket)) {}
    // Bytes written (never raising SIGPIPE); -1 when none could be.
    long write(std::uint8_t const* buffer, std::size_t length);

private:
    void onReady(short revents) override;
    void updateInterest() override;
    bool mArmed = true;  // a has-space event is owed
};

// Takes ownership of a connected socket.
std::pair<std::shared_ptr<InputStream>, std::shared_ptr<OutputStream>> StreamPairWithSocket(int fd);

}  // namespace platform::net
