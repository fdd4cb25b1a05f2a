// The maker's news in the running shell: real alerts in the window, real
// news fetched from a local HTTPS server, the shell's settings and help
// actions, and a stand-in browser.
#include "ShellRig.h"

#include "platform/ui/AlertView.h"
#include "sharing/server/MakerServerFactories.h"
#include "sharing/server/ReachabilityAlerts.h"
#include "sharing/server/ServerInteractions.h"
#include "sharing/server/ServerNews.h"
#include "support/LocalHttpsServer.h"
#include "support/TempFolder.h"
#include "screens/shell/UXAlertService.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using platform::ui::QuestionView;
using screens_test::ShellRig;

namespace {

// Puts the values in unescaped, so the raw ampersand in the web link goes out exactly as written,
// and the test later expects the same characters back from the browser.
std::string advisory(std::string const& title, std::string const& message, std::string const& closeButton,
                     std::string const& urlButton, std::string const& url) {
    // An empty value drops its whole element instead of sending an empty one. The "Web" advisory
    // passes no close button text, so its alert is expected to carry "Open" alone.
    auto element = [](char const* name, std::string const& value) {
        return value.empty() ? std::string() : "<" + std::string(name) + ">" + value + "</" + name + ">";
    };
    return "<advisory>" + element("title", title) + element("message", message) + element("closebutton", closeButton) +
           element("urlbutton", urlButton) + element("url", url) + "</advisory>";
}

// The last alert in the list counts as the top one. With none showing the answer is null, so
// callers assert on it before reading from it.
std::shared_ptr<QuestionView> top() {
    auto all = QuestionView::showing();
    return all.empty() ? nullptr : all.back();
}

// Taps the titled button of the top alert through the window.
void tapButton(ShellRig& s, std::string const& title) {
    // A failed ASSERT leaves only this helper and the calling test carries on, so the checks after
    // a tap must still hold up if no tap was made.
    auto q = top();
    ASSERT_TRUE(q);
    auto const& titles = q->buttonTitles();
    auto at = std::find(titles.begin(), titles.end(), title);
    ASSERT_NE(at, titles.end()) << title;
    // The position in the title list doubles as the button index. The centre goes to the window
    // unconverted, so buttonRect has to answer in window coordinates.
    auto const p = q->buttonRect(int(at - titles.begin())).center();
    s.window().touchDown(1, p);
    s.window().touchUp(1, p);
}

struct ShellNews : ::testing::Test {
    void SetUp() override {
        // The script writes each argument on its own line, so a link that a shell had split at its
        // space would show up as two lines. The temporary stream closes at the end of the
        // statement, before the file is made executable or run.
        std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                               << (bin.path() / "opened").string() << "'; done\n";
        ::chmod((bin.path() / "xdg-open").c_str(), 0755);
        // Copied into a string because setenv may invalidate what getenv returned. The null check
        // is needed as a string can't be built from a null pointer.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        // The alerts are reached through a static call, so one left up by a failed test would
        // become the next test's top(). Index -1 matches no button.
        for (auto const& q : QuestionView::showing())
            q->pressButtonAtIndex(-1);
        ::setenv("PATH", oldPath.c_str(), 1);
    }
    // Until the script has run there is no file, the read yields nothing and the result is an
    // empty string. The web link step polls for exactly that change.
    std::string opened() const {
        std::ifstream in(bin.path() / "opened");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The shell on the real alerts and news, asking the server for news.
    std::unique_ptr<ShellRig> launch(orbel::test::LocalHttpsServer const& server) {
        auto prepare = [&](model_test::ModelRig&) {
            // The host and the certificate authority must be in the defaults before the centre is
            // made, which is why they are set in prepare and not after the launch.
            auto& d = platform::UserDefaults::standardUserDefaults();
            d.setObjectForKey(platform::Value(server.host()), ServerInteractions::kHostKey);
            d.setObjectForKey(platform::Value(orbel::test::TestCertificates::shared().caFile.string()),
                              ServerInteractions::kCAFileKey);
        };
        // Runs once the rig's doubles are in place and before the services reach the centre, so
        // these replacements are the ones the centre is built on.
        auto adjust = [](AppServices& s) {
            s.alerts = std::make_shared<UXAlertService>();
            installMakerServerFactories(s);
        };
        return std::make_unique<ShellRig>(1, prepare, adjust);
    }

    // Outlives TearDown as a fixture member, so PATH no longer names the folder by the time it is
    // destroyed.
    orbel::test::TempFolder bin{"bin"};
    std::string oldPath;
};

}  // namespace

TEST_F(ShellNews, AdvisoriesShowFiveSecondsApartAndFollowTheirLinks) {
    std::string const reply = "<expdate>20000101</expdate><exptime>0000</exptime><advisories>" +
                              advisory("First", "Hello", "Close", "", "") +
                              advisory("Tools", "Try the settings", "Later", "Settings", "OPENTOOLS") +
                              advisory("Web", "Read more", "", "Open", "https://example.org/a b?x=1&y=2") +
                              advisory("Left", "Never shown", "Close", "", "") + "</advisories>";
    orbel::test::LocalHttpsServer server([&](auto const&, httplib::Response& r) { r.set_content(reply, "text/xml"); });
    // Declared after the server and therefore destroyed first, so the shell never outlives the
    // server it asks.
    auto s = launch(server);
    // The cast gives null if the rig's double is still in place, so this also proves that the real
    // news was installed.
    auto news = std::dynamic_pointer_cast<ServerNews>(s->center().serverNews());
    ASSERT_TRUE(news);
    s->step(AppMainController::kDelayedLoad + AppMainController::kNewsDelay + 0.01);
    // The reply crosses a real connection, so its arrival is awaited by pumping; stepping the test
    // clock alone would not bring it.
    ASSERT_TRUE(s->rig.pumpUntil([&] { return news->messagesQueue().size() == 4; }))
        << "asked " << news->newsFetched() << ", requests " << server.targets().size();

    // The pair of steps brackets the delay: nothing at 4.9 seconds, the alert at 5.0. Either an
    // early or a late alert fails.
    s->step(4.9);
    EXPECT_TRUE(QuestionView::showing().empty());
    s->step(0.1);
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->title(), "First");
    EXPECT_EQ(top()->message(), "Hello");
    EXPECT_EQ(top()->buttonTitles(), std::vector<std::string>{"Close"});

    tapButton(*s, "Close");
    EXPECT_TRUE(QuestionView::showing().empty());
    s->step(5);
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->title(), "Tools");
    // Checked before the tap, so that the visible panel afterwards can only be credited to the
    // button.
    EXPECT_FALSE(s->main().settingsViewController()->isVisiblePanel());
    tapButton(*s, "Settings");
    EXPECT_TRUE(s->main().settingsViewController()->isVisiblePanel());
    // A link handled inside the shell does not end the chain: the next alert follows after the
    // same five seconds.
    s->step(4.9);
    EXPECT_TRUE(QuestionView::showing().empty());
    s->step(0.1);
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->title(), "Web");
    EXPECT_EQ(top()->buttonTitles(), std::vector<std::string>{"Open"});

    tapButton(*s, "Open");
    ASSERT_TRUE(s->rig.pumpUntil([&] { return !opened().empty(); }));
    // Without passing the unroll delay first, the absence of an alert would prove nothing about
    // the chain having stopped.
    s->step(ServerNews::kUnrollDelay + 1);
    EXPECT_EQ(opened(), "https://example.org/a b?x=1&y=2\n");
    EXPECT_TRUE(QuestionView::showing().empty()) << "the chain stops at a web link";
    // Of the four messages, three were shown, so "Left" must still be queued.
    EXPECT_EQ(news->messagesQueue().size(), 1u);
}

TEST_F(ShellNews, NoLanAddressAsksToConnect) {
    // An empty reply carries no advisory that could get in front of the alert under test.
    orbel::test::LocalHttpsServer server([](auto const&, httplib::Response& r) { r.set_content("", "text/xml"); });
    auto s = launch(server);
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("nosuchif0")),
                                                                   "networkInterface");
    EXPECT_FALSE(ReachabilityAlerts::isConnetedToWiFiNetworkAlertIfNot(*AppCenter::services().alerts));
    // Removed before the first ASSERT, which could leave the test early with the false interface
    // name still in the defaults.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("networkInterface");
    ASSERT_TRUE(top());
    EXPECT_FALSE(top()->title());
    EXPECT_EQ(top()->message(), "You are not connected to a Wi-Fi network. Please connect and retry.");
    EXPECT_EQ(top()->buttonTitles(), std::vector<std::string>{"Cancel"});
    tapButton(*s, "Cancel");
    EXPECT_TRUE(QuestionView::showing().empty());
}
