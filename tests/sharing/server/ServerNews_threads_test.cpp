// The client and the news against a local HTTPS server: what the server
// receives, and what each kind of failure leaves behind.

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <atomic>

#include "sharing/server/NewsRig.h"
#include "sharing/server/ServerNews.h"
#include "support/LocalHttpsServer.h"
#include "support/PumpUntil.h"

namespace {

using news_test::advisory;
using news_test::NewsRig;
using news_test::reply;
using orbel::test::LocalHttpsServer;
using orbel::test::PumpUntil;
using orbel::test::TestCertificates;

// Counts the outcomes of its requests.
template <class Base>
class Counting : public Base {
public:
    using Base::Base;
    // Counting comes before the base call, which still stores the text and queues its advisories,
    // so a test sees the same effects as with the plain class.
    void asyncReplySyccess(const std::string& text) override {
        ++succeeded;
        Base::asyncReplySyccess(text);
    }
    void asyncReplyFailed() override {
        ++failed;
        Base::asyncReplyFailed();
    }
    int outcomes() const { return succeeded + failed; }
    int succeeded = 0;
    int failed = 0;
};

class ServerNewsOverHttps : public ::testing::Test {
protected:
    // The server member is already running when this body executes, so its host can be stored. The
    // client accepts the test certificate only through this CA file; with a different one the
    // request fails, as the "another authority" case shows.
    ServerNewsOverHttps() {
        NewsRig::set(ServerInteractions::kHostKey, platform::Value(server.host()));
        NewsRig::set(ServerInteractions::kCAFileKey, platform::Value(TestCertificates::shared().caFile.string()));
        client->setProductIdentifier("org.orbeldj.OrbelDJ");
        client->setProductVersion("1.4");
    }

    // Delayed steps hold their news, and each news its connection: they go
    // before the server, which would otherwise wait out their keep-alive.
    ~ServerNewsOverHttps() override { platform::runloop::RunLoop::main().reset(rig.clock); }

    // Each news has its own connection and counters, but all share one client and so its product
    // values and settings.
    std::shared_ptr<Counting<ServerNews>> makeNews() {
        auto news = std::make_shared<Counting<ServerNews>>(rig.alerts);
        news->setServerInteractions(client);
        return news;
    }

    NewsRig rig;
    // The test sets this while the handler reads it on a server thread, hence the atomic.
    std::atomic<int> mode{0};
    // The expiry lies in the past, so a stored copy never keeps a later poll from asking.
    std::string page = reply("20000101", "0000", advisory("Hello", "News from us", "OK", "", ""));
    // The handler uses mode and page, so both are declared before the server: they exist before
    // its first request and are destroyed after it.
    LocalHttpsServer server{[this](const httplib::Request&, httplib::Response& response) {
        switch (mode.load()) {
            case 1: server.stall(); break;
            // C3 opens a two-byte UTF-8 sequence, but 28 can't continue one, so the text is
            // invalid.
            case 2: response.set_content("<advisories>\xC3\x28</advisories>", "text/xml"); break;
            case 3: response.set_content(std::string(2 << 20, 'x'), "text/xml"); break;
            case 4:
                response.status = 404;
                response.set_content("<html><body>Not here</body></html>", "text/html");
                break;
            default: response.set_content(page, "text/xml");
        }
    }};
    std::shared_ptr<ServerInteractions> client = std::make_shared<ServerInteractions>(rig.device);
};

TEST_F(ServerNewsOverHttps, TheServerReceivesTheKeysInOrder) {
    utsname info{};
    uname(&info);
    const std::string keys =
        "&A=org.orbeldj.OrbelDJ&V=1.4&D=0A:23:45:67:89:AB&S=it&H=iPod%20touch&O=Linux%20" + std::string(info.release);
    const std::string router = "/remote_apps_interactions/router.php?R=";

    Counting<ServerInteractions> pages(rig.device);
    pages.setProductIdentifier("org.orbeldj.OrbelDJ");
    pages.setProductVersion("1.4");
    for (const std::string& url :
         {pages.creditsUrl(), pages.learnMoreUrl(), pages.openUserSupportUrl(), pages.openUserManualUrl()}) {
        // The count is taken before posting so that the wait ends on this request's own outcome.
        // Going on sooner would let the next request replace this one, and pages.succeeded would
        // fall short of 4.
        const int before = pages.outcomes();
        pages.asyncPostUrl(url);
        ASSERT_TRUE(PumpUntil([&] { return pages.outcomes() > before; }));
    }
    EXPECT_EQ(pages.succeeded, 4);

    auto news = makeNews();
    news->checkNews("");
    ASSERT_TRUE(PumpUntil([&] { return news->outcomes() == 1; }));
    // The server lists its requests in order of arrival, so this pins the order of the calls as
    // well as the keys within each one.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{
                                    router + "CREDITS" + keys,
                                    router + "LEARNMR" + keys,
                                    router + "SUPPORT" + keys + "&U=",
                                    router + "USERMAN" + keys + "&U=",
                                    router + "IAPPMSG" + keys + "&L=&U=",
                                }));
    EXPECT_EQ(rig.readLastNews(), page);
    // The reply arrives in real time, but the five seconds before the alert run on the rig's clock
    // and don't pass until it is stepped.
    rig.step(4.9);
    EXPECT_TRUE(rig.takeAlerts().empty());
    rig.step(0.1);
    EXPECT_EQ(rig.takeAlerts(), std::vector<std::string>{"alert.show Hello|News from us|OK"});
    EXPECT_TRUE(rig.alerts->press(0));
}

TEST_F(ServerNewsOverHttps, FailuresLeaveTheStoredReplyAndShowNothing) {
    // Kept in scope for the whole test, so the port goes on refusing while the cases run.
    orbel::test::RefusingPort refusing;
    const std::string refusedHost = refusing.host();

    // Already expired, so checkNews has to send a request. A reply that still held would bring no
    // outcome at all, and the wait below would fail.
    const std::string stored = reply("20000101", "0000", advisory("Old", "Seen last run", "OK", "", ""));
    struct Case {
        const char* name;
        int mode;
        std::string host;
        std::string caFile;
    };
    const auto& certs = TestCertificates::shared();
    for (const Case& c :
         {Case{"refused", 0, refusedHost, certs.caFile}, Case{"stalled", 1, server.host(), certs.caFile},
          Case{"another authority", 0, server.host(), certs.otherCaFile},
          Case{"not UTF-8", 2, server.host(), certs.caFile}, Case{"2 MiB", 3, server.host(), certs.caFile}}) {
        SCOPED_TRACE(c.name);
        rig.writeLastNews(stored);
        mode = c.mode;
        // The client was made by the fixture and is reused, so each case relies on the host and CA
        // file being read again for its request.
        NewsRig::set(ServerInteractions::kHostKey, platform::Value(c.host));
        NewsRig::set(ServerInteractions::kCAFileKey, platform::Value(c.caFile));
        auto news = makeNews();
        // Ends the stalled case, where the server sends no answer.
        news->setRequestTimeout(0.3);
        news->checkNews("");
        ASSERT_TRUE(PumpUntil([&] { return news->outcomes() == 1; }));
        EXPECT_EQ(news->failed, 1);
        EXPECT_EQ(rig.readLastNews(), stored);
        // Ten seconds are twice the delay before a first advisory, so one queued from either the
        // old or the new text would have shown by now.
        rig.step(10);
        EXPECT_TRUE(rig.takeAlerts().empty());
    }
}

TEST_F(ServerNewsOverHttps, AnErrorPageIsStoredAndExpiresAtOnce) {
    mode = 4;
    auto news = makeNews();
    news->checkNews("");
    ASSERT_TRUE(PumpUntil([&] { return news->outcomes() == 1; }));
    // The status doesn't decide the outcome: a 404 with readable text counts as a reply and
    // overwrites the stored file. With no expiry and no advisories in it, it shows nothing and
    // doesn't hold back the next poll.
    EXPECT_EQ(news->succeeded, 1);
    EXPECT_EQ(rig.readLastNews(), "<html><body>Not here</body></html>");
    rig.step(10);
    EXPECT_TRUE(rig.takeAlerts().empty());

    // The next run asks again.
    auto nextRun = makeNews();
    nextRun->checkNews("");
    ASSERT_TRUE(PumpUntil([&] { return nextRun->outcomes() == 1; }));
    EXPECT_EQ(server.targets().size(), 2u);
}

TEST_F(ServerNewsOverHttps, ANewRequestReplacesTheOneUnderWay) {
    auto news = makeNews();
    // Were the first not cancelled, its timeout would report within the wait
    // below. Long enough for a handshake on a slow (sanitized, busy) machine.
    news->setRequestTimeout(2.0);
    mode = 1;
    news->asyncPostUrl(client->checkNotificationsUrl(""));
    // Waits until the first request has reached the server, so the second one replaces a request
    // really under way and not one still unsent.
    ASSERT_TRUE(PumpUntil([&] { return server.targets().size() == 1; }));
    mode = 0;
    news->asyncPostUrl(client->checkNotificationsUrl(""));
    ASSERT_TRUE(PumpUntil([&] { return news->outcomes() == 1; }));
    orbel::test::PumpFor(2.3);
    // One success and no failure together show that a replaced request reports neither outcome.
    EXPECT_EQ(news->succeeded, 1);
    EXPECT_EQ(news->failed, 0);
    EXPECT_EQ(rig.readLastNews(), page);
}

}  // namespace
