/*
 * A poll looks at the stored reply first and asks the server only if that has expired or can't be
 * read. A reply that arrives is stored, its advisories join a queue, and five seconds later the
 * first one is shown; pressing a button starts the wait for the next, except that a web link ends
 * the chain. The waits run on the rig's clock, so rig.step() must be called for anything delayed
 * to happen. takeAlerts() returns the log of alerts shown and pressed and empties it, so each
 * expectation covers only what happened since the last call.
 */
#include "sharing/server/ServerNews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "foundation/timers/NXTargetAction.h"
#include "model/services/AppServices.h"
#include "platform/net/OpenUrl.h"
#include "sharing/server/MakerServerFactories.h"
#include "sharing/server/NewsRig.h"
#include "sharing/server/ReachabilityAlerts.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace {

using news_test::advisory;
using news_test::NewsRig;
using news_test::reply;

// tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11. timegm
// reads the fields as UTC; mktime would apply the machine's time zone and shift every expiry case
// by its offset.
std::chrono::system_clock::time_point Utc(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return std::chrono::system_clock::from_time_t(timegm(&t));
}

// Notes the requests it would make instead of making them.
class RecordingNews : public ServerNews {
public:
    using ServerNews::ServerNews;
    // checkNews reaches this through the virtual call, so its decision runs in full and the
    // address it settled on can be compared.
    void asyncPostUrl(const std::string& url) override { posted.push_back(url); }
    std::vector<std::string> posted;
};

// The shell's side of the two keywords.
struct Shell {
    void openTools() { ++tools; }
    void openManual() { ++manual; }
    int tools = 0;
    int manual = 0;
};

class ServerNewsTest : public ::testing::Test {
protected:
    // Member initialisers run before this body, so server already exists when the host is written.
    // That works because the client looks the host up when an address is asked for, not when it is
    // made.
    ServerNewsTest() {
        NewsRig::set(ServerInteractions::kHostKey, platform::Value(std::string("news.example.org")));
        server->setProductIdentifier("org.orbeldj.OrbelDJ");
        news->setServerInteractions(server);
        news->setOpenToolsAction(NXTargetAction::createWithTargetWithAction(shell, &Shell::openTools));
        news->setOpenQuickUserManualAction(NXTargetAction::createWithTargetWithAction(shell, &Shell::openManual));
    }

    // Declared first because server and news are built from its device and alerts; members are
    // destroyed in reverse order, so the rig goes last.
    NewsRig rig;
    std::shared_ptr<ServerInteractions> server = std::make_shared<ServerInteractions>(rig.device);
    std::shared_ptr<ServerNews> news = std::make_shared<ServerNews>(rig.alerts);
    std::shared_ptr<Shell> shell = std::make_shared<Shell>();
};

TEST_F(ServerNewsTest, AStoredReplyHoldsUntilItsUtcExpiry) {
    const std::string noon = reply("20261219", "1200", "");
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::chrono::system_clock::time_point now;
        bool asks;
    };
    // Date and time count as one moment: midnight on the 20th is past the expiry although 0000 is
    // less than 1200, and 23:59 on the 18th is before it although 2359 is more. The expiry minute
    // itself already counts as expired. A reply whose expiry can't be read is treated like no
    // reply, even when, as in the last case, the date in it lies far ahead.
    for (const Case& c : {
             Case{"a minute before", noon, Utc(2026, 12, 19, 11, 59), false},
             Case{"at the minute", noon, Utc(2026, 12, 19, 12, 0), true},
             Case{"the next day, earlier", noon, Utc(2026, 12, 20, 0, 0), true},
             Case{"the day before, later", noon, Utc(2026, 12, 18, 23, 59), false},
             Case{"a later year", noon, Utc(2027, 1, 1, 11, 0), true},
             Case{"no file", std::nullopt, Utc(2026, 12, 19, 11, 0), true},
             Case{"an empty file", std::string(), Utc(2026, 12, 19, 11, 0), true},
             Case{"an error page", std::string("<html><body>502</body></html>"), Utc(2026, 12, 19, 11, 0), true},
             Case{"a date that is no number", std::string("<expdate>soon</expdate><exptime>1200</exptime>"),
                  Utc(2026, 12, 19, 11, 0), true},
             Case{"a file that is not UTF-8", std::string("\xFF<expdate>29991231</expdate><exptime>2359</exptime>"),
                  Utc(2026, 12, 19, 11, 0), true},
         }) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(rig.lastNewsPath());
        if (c.stored)
            rig.writeLastNews(*c.stored);
        auto recording = std::make_shared<RecordingNews>(rig.alerts);
        recording->setServerInteractions(server);
        // The callback refers to the loop's case, so recording must not be used after this pass.
        recording->setUtcClock([&] { return c.now; });
        EXPECT_FALSE(recording->newsFetched());
        recording->checkNews("");
        // The flag says that the check was made, not that a reply came: it is set even when the
        // stored reply still holds and nothing is posted.
        EXPECT_TRUE(recording->newsFetched());
        EXPECT_EQ(recording->posted,
                  c.asks ? std::vector<std::string>{server->checkNotificationsUrl("")} : std::vector<std::string>{});
        // Once per run, whatever the file says.
        std::filesystem::remove(rig.lastNewsPath());
        // With the file gone a new instance would ask, as the "no file" case shows, so an
        // unchanged count means that the first check blocks the second.
        recording->checkNews("");
        EXPECT_EQ(recording->posted.size(), c.asks ? 1u : 0u);
    }
}

TEST_F(ServerNewsTest, AdvisoriesFollowEachOtherFiveSecondsApart) {
    const std::string text = reply("20000101", "0000",
                                   advisory("One", "First", "Close", "More", "https://example.org/1") +
                                       advisory("Two", "", "Close", "", "") + advisory("Three", "Third", "OK", "", ""));
    news->asyncReplySyccess(text);
    EXPECT_EQ(rig.readLastNews(), text);
    // Queuing takes nothing off: all three wait until the five seconds have run.
    EXPECT_EQ(news->messagesQueue().size(), 3u);
    rig.step(4.9);
    EXPECT_TRUE(rig.takeAlerts().empty());
    rig.step(0.1);
    EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{"alert.show One|First|Close|More"});
    // Time alone doesn't bring the next advisory. The wait for it starts when the one showing is
    // pressed, so a minute with the first still open shows nothing.
    rig.step(60);
    EXPECT_TRUE(rig.takeAlerts().empty());

    // A forced poll's reply queues behind what is left and starts a chain of
    // its own beside the one going on.
    news->asyncReplySyccess(reply("20000101", "0000", advisory("Four", "Fourth", "OK", "", "")));
    // No step lies between the reply and this press, so both chains start their five seconds at
    // the same clock time and fall due together.
    ASSERT_TRUE(rig.alerts->press(0));
    rig.step(4.9);
    EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{"alert.press 0"});
    rig.step(0.1);
    // Two has no message and is passed over without a wait of its own. One chain therefore takes
    // Three and the other Four, both at the five-second mark.
    EXPECT_EQ(rig.takeAlerts(), (std::vector<std::string>{"alert.show Three|Third|OK", "alert.show Four|Fourth|OK"}));
    ASSERT_TRUE(rig.alerts->press(0));
    ASSERT_TRUE(rig.alerts->press(0));
    // Each press starts one more wait, which finds the queue empty and ends without an alert.
    rig.step(30);
    EXPECT_EQ(rig.takeAlerts(), (std::vector<std::string>{"alert.press 0", "alert.press 0"}));
    EXPECT_TRUE(news->messagesQueue().empty());
    EXPECT_TRUE(rig.alerts->showing().empty());
}

TEST_F(ServerNewsTest, ButtonsCloseOrFollowTheLink) {
    struct Case {
        const char* name;
        std::string advisory;
        const char* shown;
        int press;
        int tools;
        int manual;
    };
    // A button exists only if it has a title, and the indexes close up: with both titles close is
    // 0 and the link is 1, but a link on its own is 0. In the first case the keyword has no title,
    // so there is no button for it and it isn't followed.
    for (const Case& c : {
             Case{"close only", advisory("T", "M", "Close", "", "OPENTOOLS"), "alert.show T|M|Close", 0, 0, 0},
             Case{"link only", advisory("T", "M", "", "Settings", "OPENTOOLS"), "alert.show T|M|Settings", 0, 1, 0},
             Case{"the link of two", advisory("T", "M", "Later", "Guide", "OPENQUICKUSERMANUAL"),
                  "alert.show T|M|Later|Guide", 1, 0, 1},
             Case{"the close of two", advisory("T", "M", "Later", "Guide", "OPENQUICKUSERMANUAL"),
                  "alert.show T|M|Later|Guide", 0, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        *shell = Shell{};
        // The second advisory has no title but a message, so it is still shown. It proves that the
        // chain goes on after a close and after a keyword alike.
        news->asyncReplySyccess(reply("", "", c.advisory + advisory("", "Next", "OK", "", "")));
        rig.step(5);
        EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{c.shown});
        ASSERT_TRUE(rig.alerts->press(c.press));
        EXPECT_EQ(shell->tools, c.tools);
        EXPECT_EQ(shell->manual, c.manual);
        rig.step(4.9);
        rig.takeAlerts();
        rig.step(0.1);
        EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{"alert.show |Next|OK"});
        ASSERT_TRUE(rig.alerts->press(0));
        // Lets the last press's wait run out, so that no delayed step reaches into the next case.
        rig.step(5);
        rig.takeAlerts();
    }
}

TEST_F(ServerNewsTest, WebLinksOpenInTheBrowserAndEndTheChain) {
    // A stand-in xdg-open on PATH writes its arguments, one a line.
    orbel::test::TempFolder bin("bin");
    const auto record = bin / "argv.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record.string() << "'\n";
    }
    // A file made by a stream has no execute bit, and without one the search along PATH would go
    // on to a real xdg-open.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);

    // A shell would split this text at the space and the semicolon and expand $HOME. Passed as a
    // single argument it comes back as one unchanged line.
    const std::string page = "https://example.org/news?id=1&lang=it; rm -rf $HOME";
    for (const std::string& url : {std::string("file:///etc/passwd"), std::string("javascript:alert(1)"),
                                   std::string("ftp://example.org/x"), page}) {
        SCOPED_TRACE(url);
        news->asyncReplySyccess(
            reply("", "", advisory("T", "M", "", "Open", url) + advisory("", "Never", "OK", "", "")));
        rig.step(5);
        ASSERT_EQ(rig.takeAlerts().size(), 1u);
        ASSERT_TRUE(rig.alerts->press(0));
        rig.step(30);
        EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{"alert.press 0"}) << "the chain stops";
        // What is left waits for the next reply.
        EXPECT_EQ(news->messagesQueue().size(), 1u);
        // Shows the advisory left over at once, without the five-second wait, so it can be pressed
        // straight away and the next address starts with an empty queue.
        news->unrollNextMessage();
        rig.alerts->press(0);
        rig.step(5);
        rig.takeAlerts();
    }
    setenv("PATH", oldPath.c_str(), 1);

    // The program is a separate process in real time, which the test clock can't hurry. The loop
    // waits up to 500 times 10 ms, five seconds, for its file; the further 50 ms leave time for
    // the line to be written.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{page}) << "one argument, no shell, only the web page";
}

TEST_F(ServerNewsTest, AFailedWriteStillShowsTheNewReply) {
    const std::string old = reply("20000101", "0000", advisory("Old", "Shown last run", "OK", "", ""));
    rig.writeLastNews(old);
    {
        // The write fails only inside this block. The old file must come through whole, neither
        // cut short nor half replaced, while the advisories are taken from the text in memory.
        orbel::test::SmallDisk full(16);
        news->asyncReplySyccess(reply("20000101", "0000", advisory("New", "Fresh news", "OK", "", "")));
    }
    EXPECT_EQ(rig.readLastNews(), old);
    rig.step(5);
    EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{"alert.show New|Fresh news|OK"});
}

TEST_F(ServerNewsTest, TheFactoriesMakeTheRealClientAndNews) {
    AppServices services;
    services.alerts = rig.alerts;
    installMakerServerFactories(services);
    auto client = std::dynamic_pointer_cast<ServerInteractions>(services.makeServerInteractions());
    auto made = std::dynamic_pointer_cast<ServerNews>(services.makeServerNews());
    // The casts give null if a factory made some other type, so the test stops here before either
    // pointer is used.
    ASSERT_TRUE(client && made);
    made->setServerInteractions(client);
    EXPECT_EQ(made->serverInteractions(), client);
    made->asyncReplySyccess(reply("", "", advisory("T", "M", "OK", "", "")));
    rig.step(5);
    EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{"alert.show T|M|OK"});
}

TEST(ReachabilityAlerts, ALanAddressCountsAsWiFi) {
    NewsRig rig;
    struct Case {
        const char* interface;
        bool connected;
        std::vector<std::string> alerts;
    };
    for (const Case& c :
         {Case{"lo", true, {}},
          Case{"nosuchif0",
               false,
               {"alert.show |You are not connected to a Wi-Fi network. Please connect and retry.|Cancel",
                "alert.press 0"}}}) {
        SCOPED_TRACE(c.interface);
        NewsRig::set("networkInterface", platform::Value(std::string(c.interface)));
        EXPECT_EQ(ReachabilityAlerts::isConnetedToWiFiNetworkAlertIfNot(*rig.alerts), c.connected);
        if (!c.connected) {
            // The log writes nothing before the first bar when there is no title, so its absence
            // is checked on the alert itself, before the press takes it down.
            EXPECT_FALSE(rig.alerts->showing().front().title);
            EXPECT_TRUE(rig.alerts->press(0));
        }
        EXPECT_EQ(rig.takeAlerts(), c.alerts);
    }
}

TEST(OpenUrl, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme matches in either case, but something must follow it. A leading dash or a line
    // break anywhere in the text makes the address unacceptable.
    for (const Case& c : {Case{"https://example.org/", true}, Case{"HTTP://example.org", true}, Case{"http:", false},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"-https://x", false}, Case{"https://example.org/\nX-Evil: 1", false}, Case{"", false}}) {
        EXPECT_EQ(platform::net::IsWebAddress(c.url), c.web) << c.url;
    }
    EXPECT_FALSE(platform::net::OpenUrl("file:///etc/passwd"));
}

}  // namespace
