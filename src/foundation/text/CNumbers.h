#pragma once
// printf-style formatting and number reading in the C locale, whatever
// locale the process runs in: files and messages always use "." as the
// decimal point.

#include <cstdarg>
#include <string>

namespace CXText {

std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);

// atol with the C locale's rules: leading white space, an optional sign,
// then the longest run of decimal digits; 0 when there is none. Out-of-range
// values saturate instead of being undefined.
long ParseLongC(const char* text);

// atof for stored values: leading white space, then the longest decimal
// number (sign, digits, point, exponent) and nothing else, so hexadecimal,
// "nan" and "inf" read as text without a number does: 0. A value outside the
// type's finite range also reads 0, so no stored number is ever non-finite.
double ParseDoubleC(const char* text);
float ParseFloatC(const char* text);

}  // namespace CXText
