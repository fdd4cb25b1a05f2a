#pragma once
// Checks of typed text as an IPv4 address or a subnet mask.

#include <string_view>

class UXValidator {
public:
    // Four dotted decimals, the first 1..255, the others 0..255.
    static bool validateIpAddress(std::string_view text);
    // A valid address whose bits are ones then zeros, not all ones.
    static bool validateSubnetMask(std::string_view text);
};
