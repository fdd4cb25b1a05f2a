/*
 * Whole addresses are compared here, so the order of the parameters, their encoding and the empty
 * ones at the end are all pinned. The client takes its host from the defaults and the device
 * values from the rig; an absent or unacceptable host makes every address empty, and posting an
 * empty address opens no connection. The installation identifier is checked apart from the client,
 * against defaults files of its own, because it has to survive a reload.
 */
#include "sharing/server/ServerInteractions.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <regex>
#include <set>

#include "platform/defaults/UserDefaults.h"
#include "sharing/server/NewsRig.h"
#include "support/TempFolder.h"

namespace {

using news_test::NewsRig;

// The release differs between machines, so it is read at run time. It is appended unencoded, which
// matches the client as long as it holds only characters the encoder keeps, as 6.1.0-13-amd64
// does.
std::string SystemText() {
    utsname info{};
    uname(&info);
    return std::string("Linux%20") + info.release;
}

TEST(ServerInteractions, TheFiveAddresses) {
    NewsRig rig;
    NewsRig::set(ServerInteractions::kHostKey, platform::Value(std::string("news.example.org")));
    ServerInteractions server(rig.device);
    server.setProductIdentifier("org.orbeldj.OrbelDJ");
    server.setProductVersion("1.0 beta");
    server.setShortProductIdentifier("OrbelDJ");
    const std::string router = "https://news.example.org/remote_apps_interactions/router.php?R=";
    const std::string keys =
        "&A=org.orbeldj.OrbelDJ&V=1.0%20beta&D=0A:23:45:67:89:AB&S=it&H=iPod%20touch&O=" + SystemText();
    EXPECT_EQ(server.checkNotificationsUrl(""), router + "IAPPMSG" + keys + "&L=&U=");
    // Space, & and = become %20, %26 and %3D, so the text stays one L value and adds no x
    // parameter.
    EXPECT_EQ(server.checkNotificationsUrl("en GB&x=1"), router + "IAPPMSG" + keys + "&L=en%20GB%26x%3D1&U=");
    EXPECT_EQ(server.creditsUrl(), router + "CREDITS" + keys);
    EXPECT_EQ(server.learnMoreUrl(), router + "LEARNMR" + keys);
    EXPECT_EQ(server.openUserSupportUrl(), router + "SUPPORT" + keys + "&U=");
    EXPECT_EQ(server.openUserManualUrl(), router + "USERMAN" + keys + "&U=");
    EXPECT_EQ(server.shortProductIdentifier(), "OrbelDJ");
}

TEST(ServerInteractions, WithoutAHostThereIsNoAddressAndNoRequest) {
    NewsRig rig;
    for (std::optional<std::string> host :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("evil.org/x?R="),
          std::optional<std::string>("user@evil.org"), std::optional<std::string>("a b")}) {
        SCOPED_TRACE(host.value_or("(none)"));
        if (host)
            NewsRig::set(ServerInteractions::kHostKey, platform::Value(*host));
        else
            NewsRig::defaults().removeObjectForKey(ServerInteractions::kHostKey);
        ServerInteractions server(rig.device);
        for (const std::string& url : {server.checkNotificationsUrl(""), server.creditsUrl(), server.learnMoreUrl(),
                                       server.openUserSupportUrl(), server.openUserManualUrl()})
            EXPECT_EQ(url, "");
        // Posting an empty address must do nothing, so a caller can pass on what it got without
        // testing it first.
        server.asyncPostUrl(server.checkNotificationsUrl(""));
        EXPECT_EQ(server.connection(), nullptr);
    }
}

TEST(ServerInteractions, ValuesArePercentEncoded) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Encoding works on bytes: the accented letter is two bytes in UTF-8 and gives two escapes.
    // The colon is kept, so the device identifier goes out unchanged.
    for (const Case& c :
         {Case{"iPod touch", "iPod%20touch"}, Case{"Linux 6.1.0-13-amd64", "Linux%206.1.0-13-amd64"},
          Case{"plain.Value_~-9:", "plain.Value_~-9:"}, Case{"", ""}, Case{"a&b=c#d?e/f%", "a%26b%3Dc%23d%3Fe%2Ff%25"},
          Case{"caf\xC3\xA9", "caf%C3%A9"}, Case{"line\nbreak", "line%0Abreak"}}) {
        EXPECT_EQ(ServerInteractions::safeReplaceUrlSpace(c.text), c.encoded) << c.text;
    }
}

TEST(ServerInteractions, TheInstallationIdentifierIsRandomAndKept) {
    orbel::test::TempFolder folder("ids");
    const std::regex form("([0-9A-F]{2}:){5}[0-9A-F]{2}");
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        platform::UserDefaults defaults(folder / ("defaults-" + std::to_string(i) + ".plist"));
        const std::string id = ServerInteractions::installationIdentifier(defaults);
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        // The low two bits of the first byte must be 10: 0x0A passes, since 0x0A & 0x03 is 0x02,
        // while 0x0B would give 0x03.
        const int first = std::stoi(id.substr(0, 2), nullptr, 16);
        EXPECT_EQ(first & 0x03, 0x02) << "locally administered, unicast: " << id;
        EXPECT_EQ(ServerInteractions::installationIdentifier(defaults), id);
        // Kept in the defaults file, so the next run sends the same.
        platform::UserDefaults reloaded(defaults.file());
        EXPECT_EQ(ServerInteractions::installationIdentifier(reloaded), id);
        seen.insert(id);
    }
    // Eight fresh files must give eight identifiers; a fixed or machine-derived value would fail
    // here.
    EXPECT_EQ(seen.size(), 8u);

    platform::UserDefaults broken(folder / "broken.plist");
    // Stored text of the wrong form is replaced by a valid identifier, not returned.
    broken.setObjectForKey(platform::Value(std::string("not an id")), ServerInteractions::kDeviceIdentifierKey);
    EXPECT_TRUE(std::regex_match(ServerInteractions::installationIdentifier(broken), form));
}

}  // namespace
