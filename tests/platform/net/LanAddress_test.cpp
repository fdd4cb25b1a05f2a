/*
 * Checks two choices made from plain values, so neither the machine's real network nor its
 * environment matters: which interface gives the LAN address, and which setting gives the
 * language.
 */
#include "platform/net/LanAddress.h"

#include <gtest/gtest.h>

#include "platform/defaults/Language.h"

using platform::net::LanAddress;

namespace {

LanAddress::Interface If(char const* name, std::uint32_t address, bool wireless = false, bool loopback = false,
                         bool up = true) {
    return {name, address, 0xFFFFFF00u, up, loopback, wireless};
}

}  // namespace

TEST(LanAddress, ChoosesAnUpWirelessInterfaceFirst) {
    // The wired eth0 comes before wlan0, so order alone would pick it, and wlan1 is wireless but
    // down.
    std::vector<LanAddress::Interface> const list = {If("lo", 0x7F000001, false, true), If("eth0", 0xC0A80105),
                                                     If("wlan0", 0xC0A80207, true),
                                                     If("wlan1", 0xC0A80309, true, false, false)};
    auto chosen = LanAddress::choose(list, std::nullopt);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->interfaceName, "wlan0");
    EXPECT_EQ(chosen->dotted(), "192.168.2.7");
    // An empty name counts as no name, and without a wireless interface the wired one is taken.
    EXPECT_EQ(LanAddress::choose({If("lo", 0x7F000001, false, true), If("eth0", 0xC0A80105)}, "")->interfaceName,
              "eth0");
    // A named interface wins, loopback included; an unknown name gives none.
    EXPECT_EQ(LanAddress::choose(list, "lo")->dotted(), "127.0.0.1");
    EXPECT_FALSE(LanAddress::choose(list, "wlan9"));
    EXPECT_FALSE(LanAddress::choose({If("lo", 0x7F000001, false, true)}, std::nullopt));
}

TEST(LanAddress, SameSubnetAndLoopbackPeers) {
    // Both addresses are masked before they are compared: 0xC0A802FE gives 0xC0A80200, as the own
    // address does, while 0xC0A80301 gives 0xC0A80300.
    LanAddress const lan{"wlan0", 0xC0A80207, 0xFFFFFF00u};
    EXPECT_TRUE(lan.sameSubnet(0xC0A802FE));
    EXPECT_FALSE(lan.sameSubnet(0xC0A80301));
    EXPECT_FALSE(lan.sameSubnet(0x7F000001));
    LanAddress const lo{"lo", 0x7F000001, 0xFF000000u};
    EXPECT_TRUE(lo.sameSubnet(0x7F000001));
    EXPECT_FALSE(lo.sameSubnet(0xC0A80207));
}

TEST(Language, FirstUsableSourceLettersAndDashOnly) {
    struct Case {
        char const* apple;
        char const* language;
        char const* lcAll;
        char const* lcMessages;
        char const* lang;
        char const* expected;
    };
    // The sources are tried from left to right. A list such as "de:en" gives its first entry,
    // "it_IT.UTF-8" is cut to "it", and "C" and "POSIX" are passed over. Values with other
    // characters are refused, and "en" remains when nothing fits.
    Case const cases[] = {
        {"fr", "de", nullptr, nullptr, "it_IT.UTF-8", "fr"},
        {"", "de:en", nullptr, nullptr, "it_IT.UTF-8", "de"},
        {"", nullptr, "C", "pt-BR", "it", "pt-BR"},
        {"", nullptr, nullptr, nullptr, "it_IT.UTF-8", "it"},
        {"", nullptr, "POSIX", nullptr, nullptr, "en"},
        {"<x>", nullptr, nullptr, nullptr, "../../etc", "en"},
        {"zh-Hans", nullptr, nullptr, nullptr, nullptr, "zh-Hans"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(platform::LanguageFrom(c.apple, c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.apple << "/" << (c.lang ? c.lang : "-");
}
