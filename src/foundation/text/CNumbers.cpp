/*
 * Formats text and reads numbers by the rules of the C locale. Formatting measures its output in a
 * small buffer first and uses the heap only for longer results. Decimal reading marks out the
 * number by hand and lets from_chars convert exactly that stretch, so the process locale plays no
 * part.
 */
#include "foundation/text/CNumbers.h"

#include "platform/files/CLocale.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace CXText {
namespace {

using platform::ScopedCLocale;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The longest leading decimal number of text after white space, or 0.
double ParseDecimal(const char* text) {
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    const char* begin = p;
    if (*p == '+')
        begin = ++p;  // from_chars takes a minus sign only
    else if (*p == '-')
        ++p;
    const char* digits = p;
    while (IsDigit(*p))
        ++p;
    bool any = p != digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (IsDigit(*p))
            ++p;
        any = any || p != fraction;
    }
    // A digit is needed on at least one side of the point: "5." and ".5" are numbers, "." and "-"
    // are not.
    if (!any)
        return 0;
    // The exponent counts only if a digit follows: "2e" and "2e+" both read as 2.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(begin, p, value, std::chars_format::general);
    if (error != std::errc() || end != p || !std::isfinite(value))
        return 0;
    return value;
}

}  // namespace

std::string VFormatC(const char* format, va_list args) {
    if (format == nullptr)
        return {};
    ScopedCLocale c;
    char small[256];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    // n leaves out the terminating zero: 255 characters still fit, 256 take the other branch.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        // One extra byte for the terminating zero, trimmed off again afterwards.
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

double ParseDoubleC(const char* text) { return ParseDecimal(text); }

float ParseFloatC(const char* text) {
    const float value = static_cast<float>(ParseDecimal(text));
    // A value such as 1e300 is finite as a double but not as a float, so it is checked again here.
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace CXText
