#pragma once
// The main run loop: timers, display links and calls posted from other
// threads, all run on one thread. Time comes from an injectable Clock, so
// tests step it with TestClock::advance and no real time passes.
//
// Everything but post, postAndWait, stop, setWakeHook and isCurrentThread is
// for the loop's own thread only; other threads get std::logic_error.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::runloop {

class RunLoop;

// Monotonic time in nanoseconds. Integer time keeps repeating timers exact:
// a 0.1 s timer fires ten times in one second, not nine.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowNanos() const = 0;
    double now() const { return static_cast<double>(nowNanos()) / 1e9; }
    // False for clocks that only move when told to: run() then never waits
    // for a timer, only for posts.
    virtual bool isRealTime() const { return true; }

private:
    friend class RunLoop;
    virtual void attach(RunLoop*) {}
    virtual void detach(RunLoop*) {}
};

class SteadyClock final : public Clock {
public:
    std::int64_t nowNanos() const override;
};

// Time that moves only by advance(). The loop last built or reset with it
// runs at every due time on the way, in order.
class TestClock final : public Clock {
public:
    explicit TestClock(double start = 0.0);
    std::int64_t nowNanos() const override;
    bool isRealTime() const override { return false; }
    // Steps from one due time to the next up to now + dt (dt >= 0), running the
    // loop at each, then at now + dt. advance(0) runs what is due now.
    void advance(double dt);

private:
    void attach(RunLoop* loop) override;
    void detach(RunLoop* loop) override;
    std::atomic<std::int64_t> now_;
    RunLoop* loop_ = nullptr;
};

// Modes a source is scheduled for. The loop runs in Default, or in Tracking
// while a drag or scroll holds it; Common sources fire in both.
enum class Mode { Default, Tracking, Common };

namespace detail {
class Source {
public:
    virtual ~Source() = default;
    bool isValid() const { return valid_; }
    Mode mode() const { return mode_; }
    // Stops the source for good and lets go of its callback (and so of what
    // the callback holds). Safe from inside the callback; no effect when invalid.
    void invalidate();

protected:
    friend class platform::runloop::RunLoop;
    virtual void fire(std::int64_t now) = 0;
    virtual void dropCallback() = 0;
    void checkThread() const;
    RunLoop* loop_ = nullptr;
    bool valid_ = true;
    Mode mode_ = Mode::Default;
    std::int64_t due_ = 0;
    std::uint64_t seq_ = 0;
};
}  // namespace detail

class Timer final : public detail::Source {
public:
    using Callback = std::function<void(Timer&)>;
    double interval() const { return static_cast<double>(interval_) / 1e9; }
    bool repeats() const { return repeats_; }
    // Clock time of the next firing.
    double fireTime() const { return static_cast<double>(due_) / 1e9; }

private:
    friend class RunLoop;
    void fire(std::int64_t now) override;
    void dropCallback() override { callback_.reset(); }
    std::shared_ptr<Callback> callback_;
    std::int64_t interval_ = 0;
    std::int64_t base_ = 0;
    std::int64_t count_ = 0;
    bool repeats_ = false;
};

// A frame callback on a 60 Hz refresh: every frameInterval refreshes.
class DisplayLink final : public detail::Source {
public:
    using Callback = std::function<void(DisplayLink&)>;
    static constexpr int kRefreshRate = 60;
    int frameInterval() const { return frameInterval_; }
    // Values below 1 mean 1. The next frame comes n refreshes after the last.
    void setFrameInterval(int n);
    // Clock time of the frame being delivered (or last delivered).
    double timestamp() const { return static_cast<double>(timestamp_) / 1e9; }
    double duration() const { return 1.0 / kRefreshRate; }

private:
    friend class RunLoop;
    void fire(std::int64_t now) override;
    void dropCallback() override { callback_.reset(); }
    std::int64_t refreshTime(std::int64_t refresh) const;
    void schedule(std::int64_t refresh);
    std::shared_ptr<Callback> callback_;
    std::int64_t anchor_ = 0;
    std::int64_t lastRefresh_ = 0;
    std::int64_t nextRefresh_ = 0;
    std::int64_t timestamp_ = 0;
    int frameInterval_ = 1;
};

// Readiness of one file descriptor, delivered on the loop's thread. The
// callback gets the poll events that came (POLLIN, POLLOUT, POLLHUP, ...).
// Level-triggered: a descriptor that stays ready fires at every pass, so
// owners turn off what they no longer wait for.
class DescriptorSource final : public detail::Source {
public:
    using Callback = std::function<void(DescriptorSource&, short revents)>;
    int descriptor() const { return fd_; }
    bool wantsRead() const { return read_; }
    bool wantsWrite() const { return write_; }
    // Neither: the source stays but waits for nothing (errors still come).
    void setInterest(bool read, bool write);

private:
    friend class RunLoop;
    void fire(std::int64_t) override {}
    void deliver(short revents);
    void dropCallback() override { callback_.reset(); }
    std::shared_ptr<Callback> callback_;
    int fd_ = -1;
    bool read_ = false;
    bool write_ = false;
};

class RunLoop {
public:
    // A null clock means SteadyClock. The loop belongs to the constructing
    // thread and is that thread's current() until destroyed.
    explicit RunLoop(std::shared_ptr<Clock> clock = nullptr);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The application's one main loop, bound to the first thread that asks
    // (the application asks first from its main thread; tests reset it).
    // Never destroyed: at exit it closes, so a background thread still ending
    // then may post to it.
    static RunLoop& main();
    // The innermost loop made on this thread, else main().
    static RunLoop& current();

    // Drops every timer, display link and pending post (waiters are released
    // without their call having run), takes the clock and binds the loop to the
    // calling thread. For tests.
    void reset(std::shared_ptr<Clock> clock = nullptr);
    // Drops what reset() drops and, until the next reset(), every later post
    // as it comes (its waiter released at once). Any thread but the loop's own
    // must not be running the loop then.
    void close();

    Clock& clock() const { return *clock_; }
    double now() const { return clock_->now(); }
    bool isCurrentThread() const;

    // Runs fn on the loop's thread at its next pass, after earlier posts of
    // the same thread. Any thread; never runs fn synchronously.
    void post(std::function<void()> fn);
    // post, then waits until fn has run; on the loop's own thread fn runs at
    // once. An exception from fn is rethrown here. False when the loop was
    // reset or destroyed before fn could run.
    bool postAndWait(std::function<void()> fn);

    // Schedules a timer interval seconds from now. A repeating timer's interval
    // is at least 0.1 ms; a one-shot delay of 0 fires at the next pass.
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void()> fn,
                                         Mode mode = Mode::Default);
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, Timer::Callback fn, Mode mode = Mode::Default);
    std::shared_ptr<DisplayLink> addDisplayLink(DisplayLink::Callback fn, int frameInterval = 1,
                                                Mode mode = Mode::Common);
    // Watches fd (not owned: invalidate the source before closing it).
    std::shared_ptr<DescriptorSource> watchDescriptor(int fd, bool read, bool write, DescriptorSource::Callback fn,
                                                      Mode mode = Mode::Default);

    // Mode the loop runs in; push Tracking while a drag holds the loop.
    void pushMode(Mode mode);
    void popMode();
    Mode currentMode() const;
    class ScopedMode {
    public:
        ScopedMode(RunLoop& loop, Mode mode) : loop_(loop) { loop_.pushMode(mode); }
        ~ScopedMode() { loop_.popMode(); }
        ScopedMode(const ScopedMode&) = delete;
        ScopedMode& operator=(const ScopedMode&) = delete;

    private:
        RunLoop& loop_;
    };

    // Called on the posting thread after each post and on stop(), so that an
    // outer event loop waiting on its own can wake and call runDue(). The hook
    // must be safe to call from any thread.
    void setWakeHook(std::function<void()> hook);
    // 0 when posts wait or a source is due; infinity when nothing is scheduled
    // for the current mode.
    double secondsUntilNextTimer() const;
    // One pass: the posts queued so far, then the descriptors ready now (a
    // poll that does not wait), then every timer and display link due now,
    // by due time, then by scheduling; all of the current mode. Returns how
    // many ran.
    int runDue();
    // Runs passes until stop(), waiting between them for a post, a watched
    // descriptor or (real clock only) the next due time; with a test clock
    // time moves only by advance().
    void run();
    void stop();

private:
    friend class TestClock;
    friend class detail::Source;
    struct Waiter;
    struct Task {
        std::function<void()> fn;
        std::shared_ptr<Waiter> waiter;
    };
    struct BindTag {};
    RunLoop(std::shared_ptr<Clock> clock, BindTag);
    void checkThread() const;
    void adopt(std::shared_ptr<Clock> clock);
    void dropAll();
    void addSource(std::shared_ptr<detail::Source> source);
    bool fires(const detail::Source& s) const;
    // Earliest due time among sources of the current mode, or INT64_MAX.
    std::int64_t nextDue() const;
    bool hasPosts() const;
    int runPosts();
    int runDescriptors(std::uint64_t seqLimit);
    bool hasDescriptors() const;
    void waitInPoll(std::unique_lock<std::mutex>& lock, std::int64_t next);
    void wakePoll();
    void enqueue(Task task);
    static void release(Task& task);

    std::shared_ptr<Clock> clock_;
    std::atomic<std::thread::id> thread_;
    bool registered_ = false;
    std::vector<std::shared_ptr<detail::Source>> sources_;
    std::uint64_t nextSeq_ = 0;
    std::vector<Mode> modes_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> posts_;
    std::shared_ptr<const std::function<void()>> hook_;
    bool stop_ = false;
    bool closed_ = false;
    // While run() waits in poll, posts and stop() wake it through this.
    int wakeFd_ = -1;
    bool polling_ = false;
};

}  // namespace platform::runloop
