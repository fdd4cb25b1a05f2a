#pragma once
// A restartable timer that calls one selector of one target on the current
// run loop, repeatedly or once. The timer holds its target until dismiss().
// Main thread only.

#include <memory>
#include <typeindex>

#include "foundation/timers/NXSelector.h"
#include "platform/runloop/RunLoop.h"

class NXTimer : public std::enable_shared_from_this<NXTimer> {
    struct Key {};

public:
    explicit NXTimer(Key) {}
    ~NXTimer();
    NXTimer(const NXTimer&) = delete;
    NXTimer& operator=(const NXTimer&) = delete;

    // Not running, no target, no selector, interval 0.
    static std::shared_ptr<NXTimer> create();
    template <class T, class M>
    static std::shared_ptr<NXTimer> createOnTargetSelector(const std::shared_ptr<T>& target, M selector);
    template <class T, class M>
    static std::shared_ptr<NXTimer> createOnTargetSelectorWithInterval(const std::shared_ptr<T>& target, M selector,
                                                                       double interval);

    // Each start does nothing while running. run repeats in the default mode,
    // runInRunLoopCommonModes also while tracking; runOnce calls once after
    // the interval (default mode). Each returns the timer.
    std::shared_ptr<NXTimer> run();
    std::shared_ptr<NXTimer> runInRunLoopCommonModes();
    std::shared_ptr<NXTimer> runOnce();
    // End of a one-shot run: idle first, then the call, so it may restart us.
    void onceTick();
    std::shared_ptr<NXTimer> stop();
    std::shared_ptr<NXTimer> stopRun();
    std::shared_ptr<NXTimer> stopRunOnce();
    std::shared_ptr<NXTimer> stopRunWithInterval(double interval);
    std::shared_ptr<NXTimer> stopRunOnceWithInterval(double interval);
    bool isRunning() const;
    bool isOnce() const { return once_; }

    // A new interval, target or selector takes effect at the next start.
    double interval() const { return interval_; }
    void setInterval(double interval) { interval_ = interval; }
    const std::shared_ptr<void>& callTarget() const { return callTarget_; }
    // The target is given as the class of the selector's member.
    template <class T>
    void setCallTarget(const std::shared_ptr<T>& target) {
        callTarget_ = target;
        targetClass_ = typeid(T);
    }
    void setCallTarget(std::nullptr_t) { callTarget_.reset(); }
    const NXSelector& callSelector() const { return callSelector_; }
    void setCallSelector(NXSelector selector) { callSelector_ = std::move(selector); }

    // stop, then lets go of the target and the selector.
    void dismiss();

private:
    std::shared_ptr<NXTimer> start(platform::runloop::Mode mode);
    void callNow() const;

    bool running_ = false;
    std::weak_ptr<platform::runloop::Timer> timer_;  // the run loop holds it
    bool once_ = false;
    std::shared_ptr<void> callTarget_;
    std::type_index targetClass_{typeid(void)};
    NXSelector callSelector_;
    double interval_ = 0.0;
};

template <class T, class M>
std::shared_ptr<NXTimer> NXTimer::createOnTargetSelector(const std::shared_ptr<T>& target, M selector) {
    auto timer = create();
    timer->setCallTarget(nx_detail::targetFor<M>(target));
    timer->setCallSelector(selector);
    return timer;
}

template <class T, class M>
std::shared_ptr<NXTimer> NXTimer::createOnTargetSelectorWithInterval(const std::shared_ptr<T>& target, M selector,
                                                                     double interval) {
    auto timer = createOnTargetSelector(target, selector);
    timer->setInterval(interval);
    return timer;
}
