/*
 * Renders a 32-bit status as readable text, taking its bytes from the highest down, so 0x57415645
 * gives 'WAVE' in quotes.
 */
#include "pymo/writer/StatusText.h"

#include <cctype>
#include <cstdio>

namespace Pymo {

std::string StatusText(std::int32_t status) {
    auto const bits = static_cast<std::uint32_t>(status);
    char code[4];
    bool printable = true;
    for (int i = 0; i < 4; ++i) {
        code[i] = static_cast<char>(bits >> (8 * (3 - i)));
        // isprint needs a value in unsigned char's range; a plain char may be negative.
        printable = printable && std::isprint(static_cast<unsigned char>(code[i]));
    }
    if (printable) return std::string("'") + std::string(code, 4) + "'";
    char text[16];
    if (status >= -199999 && status <= 199999)
        std::snprintf(text, sizeof text, "%d", status);
    else
        std::snprintf(text, sizeof text, "0x%x", bits);
    return text;
}

}  // namespace Pymo
