/*
 * Decodes names as UTF-8 and refuses those unfit to be a file name. Both public checks step
 * through the text with the same decoder, advancing by the length it returns, and stop at the
 * first bad sequence. Of several faults in one name, only the first one met is reported.
 */
#include "platform/files/Names.h"

#include <cstdint>

namespace platform::files {
namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when invalid
// (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t decodeOne(std::string_view text, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        // min is the lowest code point that needs this many bytes: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<std::uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: C3 A9 gives 3 * 64 + 41 = 233, which is U+00E9.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t n = decodeOne(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

LeafNameError CheckLeafName(std::string_view name) {
    if (name.empty())
        return LeafNameError::Empty;
    if (name.size() > 255)
        return LeafNameError::TooLong;
    if (name.front() == '.')
        return LeafNameError::DotName;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp;
        std::size_t n = decodeOne(name, i, cp);
        if (n == 0)
            return LeafNameError::InvalidUtf8;
        if (cp == '/' || cp == '\\')
            return LeafNameError::Separator;
        // Tested on code points, because bytes 0x80 to 0x9F also occur inside ordinary letters,
        // such as C3 80 for U+00C0.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F))
            return LeafNameError::ControlCharacter;
        i += n;
    }
    return LeafNameError::None;
}

}  // namespace platform::files
