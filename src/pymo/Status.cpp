/*
 * Chooses the most readable form of a status by testing its four bytes, highest first.
 */
#include "pymo/Status.h"

#include <cstdio>

namespace Pymo {

std::string StatusText(std::int32_t status) {
    auto const bits = static_cast<std::uint32_t>(status);
    char code[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                    static_cast<char>(bits)};
    bool printable = true;
    // 0x666D743F prints as 'fmt?'. Bytes from 0x80 up fail whether char is signed or not, so -40
    // falls through to decimal.
    for (char c : code)
        printable = printable && c >= 0x20 && c < 0x7f;  // whatever the locale
    char text[32];
    if (printable)
        std::snprintf(text, sizeof text, "'%c%c%c%c'", code[0], code[1], code[2], code[3]);
    else if (status > -200000 && status < 200000)
        std::snprintf(text, sizeof text, "%d", status);
    else
        std::snprintf(text, sizeof text, "0x%x", bits);
    return text;
}

}  // namespace Pymo
