/*
 * Judges IPv4 text in two steps: a regular expression settles the shape and range of the four
 * numbers, and the mask check relies on that before it parses them into one 32-bit value.
 */
#include "widgets/layers/UXValidator.h"

#include <cstdint>
#include <regex>
#include <string>

bool UXValidator::validateIpAddress(std::string_view text) {
    if (text.empty())
        return false;
    static const std::regex address(
        "^([1-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])"
        "(\\.([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])){3}$",
        std::regex::ECMAScript | std::regex::icase);
    return std::regex_match(std::string(text), address);
}

bool UXValidator::validateSubnetMask(std::string_view text) {
    // A pattern ending in ".0" would take 1.2.3.0 and refuse 255.255.255.128:
    // a mask is judged by its bits instead.
    if (!validateIpAddress(text))
        return false;
    std::uint32_t bits = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        std::size_t end = text.find('.', start);
        std::string_view number = text.substr(start, end == std::string_view::npos ? end : end - start);
        bits = (bits << 8) | std::uint32_t(std::stoul(std::string(number)));
        start = end + 1;
    }
    // All ones would pass the test below, as zeros would be 0.
    if (bits == 0xffffffffu)
        return false;
    std::uint32_t zeros = ~bits;
    return (zeros & (zeros + 1)) == 0;
}
