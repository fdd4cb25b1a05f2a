/*
 * Runs posted calls, ready descriptors and due timers on one thread, in passes made by runDue().
 * Other threads reach the loop through the post queue and flags guarded by mutex_; the sources and
 * modes belong to the loop's thread and have no lock. run() repeats passes and sleeps between them
 * on a condition variable, or in poll while descriptors are watched, whereas a test clock makes
 * the passes itself from advance(). An invalidated source stays listed until a pass sweeps it out.
 */
#include "platform/runloop/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::runloop {

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRepeatNanos = 100'000;  // 0.1 ms

std::int64_t toNanos(double seconds) {
    if (!(seconds > 0.0))
        return 0;  // also NaN
    if (seconds > 1e9)
        seconds = 1e9;  // ~31 years: never, without overflow
    // Rounding absorbs the binary error of decimal fractions, so 0.1 gives exactly 100,000,000.
    return std::llround(seconds * 1e9);
}

// Loops made on each thread, innermost last.
thread_local std::vector<RunLoop*> tCurrent;

}  // namespace

std::int64_t SteadyClock::nowNanos() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TestClock::TestClock(double start) : now_(std::llround(start * 1e9)) {}

std::int64_t TestClock::nowNanos() const { return now_.load(std::memory_order_relaxed); }

void TestClock::attach(RunLoop* loop) { loop_ = loop; }

void TestClock::detach(RunLoop* loop) {
    if (loop_ == loop)
        loop_ = nullptr;
}

void TestClock::advance(double dt) {
    if (!(dt >= 0.0))
        throw std::invalid_argument("TestClock::advance: dt must be >= 0");
    const std::int64_t target = nowNanos() + toNanos(dt);
    // Repeats passes until one runs nothing, because callbacks may post or schedule more work for
    // the same instant. Work that renews itself without delay, or a descriptor left ready, keeps
    // this going.
    auto drain = [this] {
        while (loop_ && loop_->runDue() > 0) {
        }
    };
    drain();
    while (loop_) {
        const std::int64_t next = loop_->nextDue();
        if (next > target)
            break;
        // The clock moves before the pass, so callbacks see their due time as now. With a 0.1 s
        // repeating timer, advance(0.25) from 0 stops at 0.1 and 0.2, then ends at 0.25.
        if (next > nowNanos())
            now_.store(next, std::memory_order_relaxed);
        drain();
    }
    now_.store(target, std::memory_order_relaxed);
    drain();
}

// ---- sources

void detail::Source::checkThread() const {
    if (loop_)
        loop_->checkThread();
}

void detail::Source::invalidate() {
    if (!valid_)
        return;
    checkThread();
    // Cleared before the callback goes: destroying what it holds may call invalidate() again,
    // which then returns at the first test.
    valid_ = false;
    dropCallback();
}

void Timer::fire(std::int64_t now) {
    auto callback = callback_;  // keeps it alive if the call invalidates us
    // With a 100 ms interval and base 0, a first firing delayed to 350 ms gives count_ = max(2, 3
    // + 1) = 4, so the next is due at 400 ms and those at 200 and 300 are skipped.
    if (repeats_) {
        // A late timer fires once and keeps to its grid.
        count_ = std::max(count_ + 1, (now - base_) / interval_ + 1);
        due_ = base_ + count_ * interval_;
    } else {
        // A one-shot timer is already invalid while its callback runs; the local pointer alone
        // keeps the function alive.
        valid_ = false;
        callback_.reset();
    }
    if (callback && *callback)
        (*callback)(*this);
}

std::int64_t DisplayLink::refreshTime(std::int64_t refresh) const {
    // Rounded per refresh, so 60 refreshes are exactly one second.
    return anchor_ + (refresh * 1'000'000'000 + kRefreshRate / 2) / kRefreshRate;
}

void DisplayLink::schedule(std::int64_t refresh) {
    nextRefresh_ = refresh;
    due_ = refreshTime(refresh);
}

void DisplayLink::setFrameInterval(int n) {
    checkThread();
    frameInterval_ = std::max(1, n);
    // Counted from the last frame, not from now, so a shorter interval can make the next frame due
    // at once.
    schedule(lastRefresh_ + frameInterval_);
}

void DisplayLink::fire(std::int64_t now) {
    auto callback = callback_;
    // The scheduled time, not the actual one, so a late frame still reports a time on the refresh
    // grid.
    timestamp_ = due_;
    lastRefresh_ = nextRefresh_;
    std::int64_t next = lastRefresh_ + frameInterval_;
    if (refreshTime(next) <= now) {  // late: skip the missed frames
        // With anchor 0, interval 2 and last refresh 2, a call at 100 ms finds refresh 6 reached:
        // behind is 4 and next becomes 2 + (4 / 2 + 1) * 2 = 8.
        const std::int64_t behind = (now - anchor_) * kRefreshRate / 1'000'000'000 - lastRefresh_;
        next = lastRefresh_ + (behind / frameInterval_ + 1) * frameInterval_;
        // The division above truncates while refreshTime() rounds, so the estimate can be one step
        // short. At 33,333,333 ns it counts one refresh, yet refresh 2 is due at that very time;
        // the loop moves on to 3.
        while (refreshTime(next) <= now)
            next += frameInterval_;
    }
    // Scheduled before the callback, so that a setFrameInterval() made inside it has the last
    // word.
    schedule(next);
    if (callback && *callback)
        (*callback)(*this);
}

void DescriptorSource::setInterest(bool read, bool write) {
    checkThread();
    read_ = read;
    write_ = write;
}

void DescriptorSource::deliver(short revents) {
    auto callback = callback_;
    if (callback && *callback)
        (*callback)(*this, revents);
}

// ---- the loop

struct RunLoop::Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
    std::exception_ptr error;
    // The result is stored under the same lock as done, so the thread woken in postAndWait() sees
    // all of it.
    void finish(bool didRun, std::exception_ptr e = nullptr) {
        std::lock_guard lock(mutex);
        done = true;
        ran = didRun;
        error = e;
        cv.notify_all();
    }
};

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : RunLoop(std::move(clock), BindTag{}) {
    tCurrent.push_back(this);
    registered_ = true;
}

// Leaves tCurrent alone: current() reaches the main loop as its fallback, not as an entry.
RunLoop::RunLoop(std::shared_ptr<Clock> clock, BindTag) { adopt(std::move(clock)); }

RunLoop::~RunLoop() {
    dropAll();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    // The clock is shared and may outlive the loop, so it must not keep a pointer to it.
    clock_->detach(this);
    if (registered_) {
        // Searched for rather than popped, as loops need not be destroyed in reverse order of
        // making.
        auto it = std::find(tCurrent.begin(), tCurrent.end(), this);
        if (it != tCurrent.end())
            tCurrent.erase(it);
    }
}

RunLoop& RunLoop::main() {
    static RunLoop* const loop = new RunLoop(nullptr, BindTag{});
    static const struct Closer {
        ~Closer() { loop->close(); }
    } closer;
    return *loop;
}

RunLoop& RunLoop::current() { return tCurrent.empty() ? main() : *tCurrent.back(); }

void RunLoop::adopt(std::shared_ptr<Clock> clock) {
    if (!clock)
        clock = std::make_shared<SteadyClock>();
    // Detaching comes first, so that handing the same clock back leaves it attached.
    if (clock_)
        clock_->detach(this);
    clock_ = std::move(clock);
    clock_->attach(this);
    thread_.store(std::this_thread::get_id());
}

void RunLoop::reset(std::shared_ptr<Clock> clock) {
    dropAll();
    modes_.clear();
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        closed_ = false;
        hook_.reset();
    }
    adopt(std::move(clock));
}

void RunLoop::close() {
    {
        // Closed before the drop: a post arriving meanwhile is refused instead of staying queued
        // with its waiter blocked.
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    dropAll();
}

void RunLoop::dropAll() {
    // The list is taken out first, since destroying callbacks can run code that calls back into
    // the loop. Every source is marked invalid before any callback goes, so one that invalidates
    // another finds nothing to do. Clearing loop_ matters for handles that outlive the loop.
    auto sources = std::move(sources_);
    sources_.clear();
    for (auto& s : sources) {
        s->valid_ = false;
        s->loop_ = nullptr;
    }
    for (auto& s : sources)
        s->dropCallback();
    std::deque<Task> posts;
    {
        std::lock_guard lock(mutex_);
        posts.swap(posts_);
    }
    for (auto& task : posts)
        release(task);
}

void RunLoop::release(Task& task) {
    // Without this the thread in postAndWait() would wait for ever on a call that never comes.
    if (task.waiter)
        task.waiter->finish(false);
    task.waiter.reset();
}

bool RunLoop::isCurrentThread() const { return thread_.load() == std::this_thread::get_id(); }

void RunLoop::checkThread() const {
    if (!isCurrentThread())
        throw std::logic_error("run loop used from a thread it does not belong to");
}

void RunLoop::post(std::function<void()> fn) { enqueue(Task{std::move(fn), nullptr}); }

// Queues the task, then wakes whatever waits: run()'s condition or poll, and
// an outer event loop through its hook.
void RunLoop::enqueue(Task task) {
    std::shared_ptr<const std::function<void()>> hook;
    bool refused = false;
    {
        std::lock_guard lock(mutex_);
        refused = closed_;
        if (!refused) {
            posts_.push_back(std::move(task));
            // Copied under the lock but called outside it: the hook may itself post or stop, and
            // mutex_ is not recursive.
            hook = hook_;
        }
    }
    if (refused) {  // fn is dropped here, on the posting thread
        release(task);
        return;
    }
    wake_.notify_all();
    wakePoll();
    if (hook && *hook)
        (*hook)();
}

// Writes only while run() is in poll or about to enter it. The eventfd keeps its count, so a write
// landing just before poll makes poll return at once.
void RunLoop::wakePoll() {
    int fd = -1;
    {
        std::lock_guard lock(mutex_);
        if (polling_)
            fd = wakeFd_;
    }
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
    }
}

bool RunLoop::postAndWait(std::function<void()> fn) {
    // Waiting here would block the one thread able to run fn. Run directly, fn overtakes posts
    // already queued.
    if (isCurrentThread()) {
        if (fn)
            fn();
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    enqueue(Task{std::move(fn), waiter});
    std::unique_lock lock(waiter->mutex);
    // The condition covers a call finished before the wait begins, as well as spurious wakeups.
    waiter->cv.wait(lock, [&] { return waiter->done; });
    if (waiter->error)
        std::rethrow_exception(waiter->error);
    return waiter->ran;
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, std::function<void()> fn, Mode mode) {
    Timer::Callback cb;
    // An empty fn stays an empty callback, which firing skips; wrapped, it would throw when
    // called.
    if (fn)
        cb = [fn = std::move(fn)](Timer&) { fn(); };
    return scheduleTimer(interval, repeats, std::move(cb), mode);
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, Timer::Callback fn, Mode mode) {
    checkThread();
    auto timer = std::make_shared<Timer>();
    timer->callback_ = std::make_shared<Timer::Callback>(std::move(fn));
    timer->repeats_ = repeats;
    timer->interval_ = toNanos(interval);
    // The lower bound also keeps the division by interval_ in Timer::fire() away from zero.
    if (repeats)
        timer->interval_ = std::max(timer->interval_, kMinRepeatNanos);
    timer->base_ = clock_->nowNanos();
    timer->count_ = 1;
    timer->due_ = timer->base_ + timer->interval_;
    timer->mode_ = mode;
    addSource(timer);
    return timer;
}

std::shared_ptr<DisplayLink> RunLoop::addDisplayLink(DisplayLink::Callback fn, int frameInterval, Mode mode) {
    checkThread();
    auto link = std::make_shared<DisplayLink>();
    link->callback_ = std::make_shared<DisplayLink::Callback>(std::move(fn));
    link->anchor_ = clock_->nowNanos();
    link->frameInterval_ = std::max(1, frameInterval);
    link->mode_ = mode;
    link->schedule(link->frameInterval_);
    addSource(link);
    return link;
}

std::shared_ptr<DescriptorSource> RunLoop::watchDescriptor(int fd, bool read, bool write, DescriptorSource::Callback fn,
                                                           Mode mode) {
    checkThread();
    if (fd < 0)
        throw std::invalid_argument("watchDescriptor: no descriptor");
    auto source = std::make_shared<DescriptorSource>();
    source->callback_ = std::make_shared<DescriptorSource::Callback>(std::move(fn));
    source->fd_ = fd;
    source->read_ = read;
    source->write_ = write;
    source->mode_ = mode;
    source->due_ = kNever;  // never due as a timer; polled instead
    addSource(source);
    return source;
}

void RunLoop::addSource(std::shared_ptr<detail::Source> source) {
    source->loop_ = this;
    // The sequence number breaks ties between equal due times and tells a pass which sources were
    // added after its cutoff.
    source->seq_ = nextSeq_++;
    sources_.push_back(std::move(source));
}

void RunLoop::pushMode(Mode mode) {
    checkThread();
    if (mode == Mode::Common)
        throw std::invalid_argument("the loop cannot run in the common modes");
    modes_.push_back(mode);
}

void RunLoop::popMode() {
    checkThread();
    if (modes_.empty())
        throw std::logic_error("popMode without pushMode");
    modes_.pop_back();
}

Mode RunLoop::currentMode() const { return modes_.empty() ? Mode::Default : modes_.back(); }

bool RunLoop::fires(const detail::Source& s) const {
    return s.valid_ && (s.mode_ == Mode::Common || s.mode_ == currentMode());
}

void RunLoop::setWakeHook(std::function<void()> hook) {
    auto shared = std::make_shared<const std::function<void()>>(std::move(hook));
    std::lock_guard lock(mutex_);
    hook_ = std::move(shared);
}

bool RunLoop::hasPosts() const {
    std::lock_guard lock(mutex_);
    return !posts_.empty();
}

std::int64_t RunLoop::nextDue() const {
    std::int64_t next = kNever;
    for (const auto& s : sources_)
        if (fires(*s))
            next = std::min(next, s->due_);
    return next;
}

double RunLoop::secondsUntilNextTimer() const {
    checkThread();
    if (hasPosts())
        return 0.0;
    const std::int64_t next = nextDue();
    if (next == kNever)
        return std::numeric_limits<double>::infinity();
    return static_cast<double>(std::max<std::int64_t>(0, next - clock_->nowNanos())) / 1e9;
}

int RunLoop::runPosts() {
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        // Taken as one batch, so calls run without the lock and whatever they post waits for the
        // next pass; a call that posts itself again cannot starve the timers.
        batch.swap(posts_);
    }
    int count = 0;
    while (!batch.empty()) {
        Task task = std::move(batch.front());
        batch.pop_front();
        ++count;
        if (!task.waiter) {
            try {
                if (task.fn)
                    task.fn();
            } catch (...) {
                // Nothing queued is lost: the rest runs at the next pass.
                std::lock_guard lock(mutex_);
                // Put back ahead of newer posts to keep the order. The exception then leaves
                // through runDue() and run().
                posts_.insert(posts_.begin(), std::make_move_iterator(batch.begin()),
                              std::make_move_iterator(batch.end()));
                throw;
            }
            continue;
        }
        // A waited call's exception goes to the waiting thread instead, and the batch carries on.
        std::exception_ptr error;
        try {
            if (task.fn)
                task.fn();
        } catch (...) {
            error = std::current_exception();
        }
        task.fn = nullptr;  // what the call held goes before the waiter resumes
        task.waiter->finish(true, error);
    }
    return count;
}

bool RunLoop::hasDescriptors() const {
    for (const auto& s : sources_)
        if (fires(*s) && dynamic_cast<const DescriptorSource*>(s.get()))
            return true;
    return false;
}

int RunLoop::runDescriptors(std::uint64_t seqLimit) {
    // Runs parallel to fds, index for index, and holds the sources alive while callbacks change
    // sources_.
    std::vector<std::shared_ptr<DescriptorSource>> watched;
    std::vector<pollfd> fds;
    for (const auto& s : sources_) {
        if (!fires(*s) || s->seq_ >= seqLimit)
            continue;
        auto d = std::dynamic_pointer_cast<DescriptorSource>(s);
        if (!d)
            continue;
        short events = 0;
        if (d->read_)
            events |= POLLIN;
        if (d->write_)
            events |= POLLOUT;
        watched.push_back(std::move(d));
        fds.push_back(pollfd{watched.back()->fd_, events, 0});
    }
    if (fds.empty())
        return 0;
    if (::poll(fds.data(), fds.size(), 0) <= 0)
        return 0;
    int count = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // An earlier callback in this round may have invalidated this source, and its descriptor
        // may be closed by now.
        if (fds[i].revents == 0 || !watched[i]->valid_)
            continue;
        ++count;
        watched[i]->deliver(fds[i].revents);
    }
    return count;
}

int RunLoop::runDue() {
    checkThread();
    int count = runPosts();
    // Read after the posts, so sources they schedule still join this pass. Those added by
    // descriptor or timer callbacks do not, which keeps a zero-delay timer that reschedules itself
    // from holding the pass open.
    const std::uint64_t seqLimit = nextSeq_;  // sources added now wait a pass
    std::erase_if(sources_, [](const auto& s) { return !s->valid_; });
    count += runDescriptors(seqLimit);
    // One reading bounds the pass. A repeating timer moves its due time beyond it before calling
    // back, so a slow callback cannot make that timer due again here.
    const std::int64_t now = clock_->nowNanos();
    for (;;) {
        // Chosen afresh after every firing, since a callback can invalidate sources, change the
        // mode or grow the vector. Due times 5, 5 and 3 with sequence numbers 2, 1 and 9 fire in
        // the order 9, 1, 2.
        std::shared_ptr<detail::Source> best;
        for (const auto& s : sources_) {
            if (!fires(*s) || s->due_ > now || s->seq_ >= seqLimit)
                continue;
            if (!best || s->due_ < best->due_ || (s->due_ == best->due_ && s->seq_ < best->seq_))
                best = s;
        }
        if (!best)
            break;
        ++count;
        best->fire(now);
    }
    std::erase_if(sources_, [](const auto& s) { return !s->valid_; });
    return count;
}

void RunLoop::run() {
    checkThread();
    {
        std::lock_guard lock(mutex_);
        // A stop() made before this point is forgotten.
        stop_ = false;
    }
    for (;;) {
        runDue();
        const std::int64_t next = nextDue();
        std::unique_lock lock(mutex_);
        // Checked under the lock that posts and stop() take, so one arriving after the pass is
        // noticed here or wakes the wait below.
        if (stop_) {
            // One stop() ends one run(): a nested run() takes the flag and the outer one goes on.
            stop_ = false;
            break;
        }
        if (!posts_.empty())
            continue;
        const auto ready = [this] { return stop_ || !posts_.empty(); };
        if (next != kNever && next <= clock_->nowNanos())
            continue;
        if (hasDescriptors()) {
            waitInPoll(lock, next);
            continue;
        }
        // The due time cannot change during the wait, as sources are scheduled only on this
        // thread.
        if (clock_->isRealTime() && next != kNever)
            wake_.wait_for(lock, std::chrono::nanoseconds(next - clock_->nowNanos()), ready);
        else
            wake_.wait(lock, ready);
    }
}

// Waits until a watched descriptor is ready, a post or stop() comes, or (real
// clock) the next due time; called and returning with the lock held.
void RunLoop::waitInPoll(std::unique_lock<std::mutex>& lock, std::int64_t next) {
    if (wakeFd_ < 0) {
        // Made on first use and kept for later waits. Nonblocking, so the read after poll returns
        // even when nothing was written.
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0)
            throw std::runtime_error("run loop: no wake descriptor");
    }
    std::vector<pollfd> fds{pollfd{wakeFd_, POLLIN, 0}};
    for (const auto& s : sources_) {
        auto d = dynamic_cast<const DescriptorSource*>(s.get());
        if (!d || !fires(*s))
            continue;
        short events = 0;
        if (d->read_)
            events |= POLLIN;
        if (d->write_)
            events |= POLLOUT;
        fds.push_back(pollfd{d->fd_, events, 0});
    }
    int timeout = -1;
    if (clock_->isRealTime() && next != kNever) {
        const std::int64_t wait = std::max<std::int64_t>(0, next - clock_->nowNanos());
        // Rounded up to whole milliseconds: 1,200,000 ns waits 2 ms, where 1 ms would wake early
        // and spin until the due time. The cap of 1,000,000 ms keeps the value within int; a
        // longer wait just takes another round.
        timeout = static_cast<int>(std::min<std::int64_t>((wait + 999'999) / 1'000'000, 1'000'000));
    }
    // Set under the same hold of the lock in which run() found no stop and no posts, so a later
    // one sees it and writes to wakeFd_.
    polling_ = true;
    lock.unlock();
    ::poll(fds.data(), fds.size(), timeout);
    std::uint64_t drained;
    // Resets the count, or the next poll would return at once. A write after this read costs only
    // one extra pass.
    [[maybe_unused]] auto n = ::read(wakeFd_, &drained, sizeof drained);
    lock.lock();
    polling_ = false;
}

void RunLoop::stop() {
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(mutex_);
        // Only a flag: the pass under way finishes before run() looks at it.
        stop_ = true;
        hook = hook_;
    }
    wake_.notify_all();
    wakePoll();
    if (hook && *hook)
        (*hook)();
}

}  // namespace platform::runloop
