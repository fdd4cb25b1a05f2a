/*
 * Turns bytes into hexadecimal or Base64 text and does two small string jobs. The string versions
 * view their characters as bytes and pass them to the byte versions, so each encoding has one
 * loop.
 */
#include "foundation/paths/Extensions.h"

namespace EncodeExtension {

std::string stringForPlatformNibName(std::string_view name) { return "iPod_" + std::string(name); }

std::string lastItemWithSeparator(std::string_view text, std::string_view separator) {
    // Without this check rfind would match the empty separator at the end of the text and the
    // result would be empty.
    if (separator.empty())
        return std::string(text);
    // "a/b/c" with "/" gives "c"; text that ends in the separator gives an empty string.
    const auto at = text.rfind(separator);
    return std::string(at == std::string_view::npos ? text : text.substr(at + separator.size()));
}

std::string encodeHexData(std::span<const std::uint8_t> data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        // High half first: 0x3F becomes "3F".
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string encodeHexString(std::string_view text) {
    return encodeHexData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string encode(const std::uint8_t* bytes, std::size_t length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    std::string out;
    if (bytes == nullptr)
        return out;
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        // The last group may have one or two bytes. Absent ones count as zero bits and their
        // places are filled with "=", entry 64 of the alphabet: the single byte 0x4D becomes
        // "TQ==".
        const std::size_t n = length - i < 3 ? length - i : 3;
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (n > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (n > 2 ? std::uint32_t{bytes[i + 2]} : 0);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += n > 1 ? alphabet[(v >> 6) & 63] : alphabet[64];
        out += n > 2 ? alphabet[v & 63] : alphabet[64];
    }
    return out;
}

std::string encodeData(std::span<const std::uint8_t> data) { return encode(data.data(), data.size()); }

std::string encodeString(std::string_view text) {
    return encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace EncodeExtension
