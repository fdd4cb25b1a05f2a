#include "foundation/timers/NXTimer.h"

using platform::runloop::Mode;
using platform::runloop::RunLoop;

NXTimer::~NXTimer() { dismiss(); }

std::shared_ptr<NXTimer> NXTimer::create() { return std::make_shared<NXTimer>(Key{}); }

bool NXTimer::isRunning() const {
    // A loop that was reset under us no longer holds our timer.
    if (!running_)
        return false;
    auto timer = timer_.lock();
    return timer && timer->isValid();
}

void NXTimer::callNow() const {
    if (!callTarget_ || !callSelector_)
        return;
    nx_detail::checkClasses(targetClass_, callSelector_);
    // Copies: the call may dismiss us, and the target must outlive its call.
    auto target = callTarget_;
    auto selector = callSelector_;
    selector.call(target.get(), nullptr);
}

std::shared_ptr<NXTimer> NXTimer::start(Mode mode) {
    if (callTarget_ && callSelector_)
        nx_detail::checkClasses(targetClass_, callSelector_);
    // The repeating timer holds the target it was started with while it runs.
    auto target = callTarget_;
    auto selector = callSelector_;
    timer_ = RunLoop::current().scheduleTimer(
        interval_, true,
        [target, selector] {
            if (target && selector)
                selector.call(target.get(), nullptr);
        },
        mode);
    running_ = true;
    once_ = false;
    return shared_from_this();
}

std::shared_ptr<NXTimer> NXTimer::run() {
    if (isRunning())
        return shared_from_this();
    return start(Mode::Default);
}

std::shared_ptr<NXTimer> NXTimer::runInRunLoopCommonModes() {
    if (isRunning())
        return shared_from_this();
    return start(Mode::Common);
}

std::shared_ptr<NXTimer> NXTimer::runOnce() {
    if (isRunning())
        return shared_from_this();
    // The one-shot holds us, and so our target, until it fires or is stopped.
    timer_ = RunLoop::current().scheduleTimer(
        interval_, false, [self = shared_from_this()] { self->onceTick(); }, Mode::Default);
    running_ = true;
    once_ = true;
    return shared_from_this();
}

void NXTimer::onceTick() {
    timer_.reset();
    running_ = false;
    callNow();
}

std::shared_ptr<NXTimer> NXTimer::stop() {
    if (running_) {
        if (auto timer = timer_.lock())
            timer->invalidate();
        timer_.reset();
        running_ = false;
        once_ = false;
    }
    return weak_from_this().lock();
}

std::shared_ptr<NXTimer> NXTimer::stopRun() {
    stop();
    return run();
}

std::shared_ptr<NXTimer> NXTimer::stopRunOnce() {
    stop();
    return runOnce();
}

std::shared_ptr<NXTimer> NXTimer::stopRunWithInterval(double interval) {
    setInterval(interval);
    return stopRun();
}

std::shared_ptr<NXTimer> NXTimer::stopRunOnceWithInterval(double interval) {
    setInterval(interval);
    return stopRunOnce();
}

void NXTimer::dismiss() {
    stop();
    callTarget_.reset();
    targetClass_ = typeid(void);
    callSelector_ = nullptr;
}
