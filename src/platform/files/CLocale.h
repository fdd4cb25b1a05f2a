#pragma once
// Numbers in our files and messages always use the C locale, whatever the
// user's. uselocale is per thread, so this is safe while other threads format.

#include <locale.h>

namespace platform {

class ScopedCLocale {
public:
    ScopedCLocale() : mOld(uselocale(cLocale())) {}
    ~ScopedCLocale() { uselocale(mOld); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

    // For the *_l functions that take a locale of their own.
    static locale_t cLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }

private:
    locale_t mOld;
};

}  // namespace platform
