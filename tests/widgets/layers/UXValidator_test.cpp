/*
 * Runs a table of texts through the address check and the subnet mask check, each row giving both
 * expected answers.
 */
#include "widgets/layers/UXValidator.h"

#include <gtest/gtest.h>

TEST(UXValidator, AddressesAndMasks) {
    struct Case {
        const char* text;
        bool address, mask;
    };
    const Case cases[] = {
        {"192.168.1.1", true, false},    {"0.1.2.3", false, false},
        {"256.1.1.1", false, false},     {"", false, false},
        {"1.2.3", false, false},         {"1.2.3.4.5", false, false},
        {"01.2.3.4", false, false},      {" 1.2.3.4", false, false},
        {"255.255.255.0", true, true},   {"255.255.255.255", true, false},
        {"255.255.255.128", true, true}, {"255.255.0.0", true, true},
        {"128.0.0.0", true, true},       {"1.2.3.0", true, false},
        {"255.0.255.0", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UXValidator::validateIpAddress(c.text), c.address) << '"' << c.text << '"';
        EXPECT_EQ(UXValidator::validateSubnetMask(c.text), c.mask) << '"' << c.text << '"';
    }
}
