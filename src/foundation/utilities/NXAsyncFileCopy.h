#pragma once
// A file copy on the main run loop, a slice every 10 ms, so the interface
// stays responsive without a worker thread. The copy goes into a hidden
// partial file beside the destination that replaces it only once whole, so a
// failed or aborted copy leaves an earlier destination as it was. While
// copying, the run loop's timer holds the copy.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "foundation/timers/ScheduleTimerOnMainApplication.h"

class NXAsyncFileCopyDelegate {
public:
    virtual ~NXAsyncFileCopyDelegate() = default;
    virtual void asyncFileCopyProgress(float) {}
    virtual bool answersAsyncFileCopyProgress() const { return false; }
    virtual void asyncFileCopyDone() = 0;
    virtual void asyncFileCopyFailed() = 0;
};

class NXAsyncFileCopy : public std::enable_shared_from_this<NXAsyncFileCopy> {
public:
    static constexpr std::int64_t kSliceBytes = 102400;
    static constexpr double kSliceSeconds = 0.01;

    NXAsyncFileCopy() = default;
    ~NXAsyncFileCopy();
    NXAsyncFileCopy(const NXAsyncFileCopy&) = delete;
    NXAsyncFileCopy& operator=(const NXAsyncFileCopy&) = delete;

    // False when the source does not open, the destination is the source
    // itself, or the partial file cannot be made; nothing is started then.
    bool copyFromTo(const std::filesystem::path& source, const std::filesystem::path& destination);
    void timedCopyChunk();
    void terminateFileCopy();
    // Stops and drops what was copied; an earlier destination stays.
    void abort();

    std::int64_t copied() const { return copied_; }
    std::int64_t total() const { return total_; }
    bool isCopying() const { return source_ >= 0; }
    const std::filesystem::path& destinationPath() const { return destinationPath_; }
    void setDestinationPath(std::filesystem::path path) { destinationPath_ = std::move(path); }
    std::shared_ptr<NXAsyncFileCopyDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NXAsyncFileCopyDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    void fail();
    void dropPartial();

    int source_ = -1;
    int destination_ = -1;  // the partial file
    std::filesystem::path partialPath_;
    std::int64_t copied_ = 0;
    std::int64_t total_ = 0;
    ScheduleTimerOnMainApplication::TimerRef timer_;
    std::filesystem::path destinationPath_;
    std::weak_ptr<NXAsyncFileCopyDelegate> delegate_;
};
