#include "pymo/ThreadCondition.h"

namespace Pymo {

void ThreadCondition::Signal() {
    mSignalled.store(1, std::memory_order_release);
    mSignalled.notify_one();  // a futex wake: no lock on the signalling side
}

void ThreadCondition::Wait() {
    for (;;) {
        int expected = 1;
        if (mSignalled.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            return;
        mSignalled.wait(0, std::memory_order_acquire);
    }
}

}  // namespace Pymo
