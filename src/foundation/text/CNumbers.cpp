#include "foundation/text/CNumbers.h"

#include "platform/files/CLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace CXText {
namespace {

using platform::ScopedCLocale;

}  // namespace

std::string VFormatC(const char* format, va_list args) {
    if (format == nullptr)
        return {};
    ScopedCLocale c;
    char small[256];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VFormatC(format, args);
    va_end(args);
    return out;
}

long ParseLongC(const char* text) {
    if (text == nullptr)
        return 0;
    return strtol_l(text, nullptr, 10, ScopedCLocale::cLocale());
}

double ParseDoubleC(const char* text) {
    if (text == nullptr)
        return 0;
    return strtod_l(text, nullptr, ScopedCLocale::cLocale());
}

}  // namespace CXText
