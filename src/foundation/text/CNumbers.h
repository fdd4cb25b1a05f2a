#pragma once
// printf-style formatting and number reading in the C locale, whatever
// locale the process runs in: files and messages always use "." as the
// decimal point.

#include <cstdarg>
#include <string>

namespace CXText {

std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);

// atol, atoi and atof with the C locale's rules: leading white space, an
// optional sign, then the longest number; 0 when there is none. Out-of-range
// values saturate instead of being undefined.
long ParseLongC(const char* text);
double ParseDoubleC(const char* text);

}  // namespace CXText
