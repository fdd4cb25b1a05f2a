/*
 * Counts up from 1; the atomic add gives concurrent callers different numbers.
 */
#include "platform/ui/Types.h"

#include <atomic>

namespace platform::ui {

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform::ui
