// The help, information, legal and web panels in the launched shell over the
// real model on the null device: the guide by orientation and while open,
// the layouts by size, the link filter, the pads emptied while the web panel
// shows, and every page handed to a recording xdg-open on PATH.
#include "audio/engine/DspEngine.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/engine/AppEngine.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/Value.h"
#include "platform/ui/Label.h"
#include "screens/ShellRig.h"
#include "screens/panels/HelpViewController.h"
#include "screens/panels/InfoLegalViewController.h"
#include "screens/panels/InfoViewController.h"
#include "screens/panels/WebAccountController.h"
#include "screens/panels/WebLink.h"
#include "screens/support/OverlayResources.h"
#include "sharing/server/ServerInteractions.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using screens_test::ShellRig;

namespace {

// A stand-in xdg-open first on PATH: each call writes its argument count,
// then its arguments, one a line, into a file of its own (calls run at once).
class RecordingLauncher {
public:
    // Members are initialised in declaration order, so bin_ exists by the time calls_ is derived
    // from it; swapping the two fields would break this.
    RecordingLauncher() : bin_("xdg-bin"), calls_(bin_ / "calls") {
        fs::create_directories(calls_);
        {
            // The inner block closes the stream at its end, so the script is whole on disk before
            // it can be run; Linux also refuses to execute a file that is still open for writing.
            std::ofstream script(bin_ / "xdg-open");
            script << "#!/bin/sh\nt=$(mktemp '" << calls_.string() << "/XXXXXX') || exit 1\n"
                   << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$t\" && mv \"$t\" \"$t.call\"\n";
        }
        // Without the execute bit the search along PATH would pass the script over.
        fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The old folders stay behind the new one, because the script itself needs mktemp and mv
        // from them.
        usePath(bin_.path().string() + ":" + oldPath_);
    }
    // The body runs before the members are destroyed, so PATH no longer names the temporary folder
    // when that folder goes.
    ~RecordingLauncher() { usePath(oldPath_); }
    // A PATH with no xdg-open on it: every launch fails.
    void breakLauncher() const { usePath((bin_ / "none").string()); }
    // Breaking replaces the whole PATH and not just its first folder, since a system xdg-open
    // further along would otherwise take the call. This puts the constructor's search path back.
    void mendLauncher() const { usePath(bin_.path().string() + ":" + oldPath_); }

    // The calls so far, once `expected` have arrived (or a few seconds have
    // passed), sorted: browsers started close together finish in any order.
    std::vector<std::vector<std::string>> calls(std::size_t expected) const {
        // Polls 300 times at 10 ms, so about 3 s at the longest. A timeout is not reported here:
        // the caller gets a shorter list and its comparison fails. With 0 expected the loop ends
        // at once and just the pause below remains.
        for (int i = 0; i < 300 && read().size() < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // room for a stray extra call
        // Read afresh after the pause, so that a call beyond the expected number is in the result
        // and fails the comparison.
        auto got = read();
        std::sort(got.begin(), got.end());
        return got;
    }

private:
    // The last argument lets setenv replace a value that is already there; with 0 the PATH would
    // stay as it was. The change holds for the whole test process and for the programs it starts.
    static void usePath(std::string const& p) { ::setenv("PATH", p.c_str(), 1); }
    // One inner list per finished call, in the order the folder happens to be listed, which is
    // unspecified; calls() sorts them.
    std::vector<std::vector<std::string>> read() const {
        std::vector<std::vector<std::string>> out;
        for (auto const& e : fs::directory_iterator(calls_)) {
            // A record still being written has no such ending yet and is picked up by a later
            // poll.
            if (e.path().extension() != ".call")
                continue;
            std::ifstream in(e.path());
            std::string count;
            std::getline(in, count);
            // Added before the arguments are read, so a call without arguments still counts, as an
            // empty list.
            out.emplace_back();
            // The count bounds the lines taken. An address split into two arguments would come
            // back as a list of two and so differ from the one-element list the tests expect.
            int n = std::atoi(count.c_str());
            for (std::string a; n > 0 && std::getline(in, a); --n)
                out.back().push_back(a);
        }
        return out;
    }
    orbel::test::TempFolder bin_;
    fs::path calls_;
    std::string oldPath_;
};

using Calls = std::vector<std::vector<std::string>>;

// Puts expected calls in the same order as calls() does, so a test need not know how two addresses
// compare.
Calls sorted(Calls c) {
    std::sort(c.begin(), c.end());
    return c;
}

// An empty host removes the key instead of storing an empty string. The value lives in the shared
// defaults and not in the shell, so a test that sets a host clears it again before it ends.
void setMakerHost(std::string const& host) {
    auto& d = platform::UserDefaults::standardUserDefaults();
    if (host.empty())
        d.removeObjectForKey(ServerInteractions::kHostKey);
    else
        d.setObjectForKey(platform::Value(host), ServerInteractions::kHostKey);
}

// The shell with the real client of the maker's server.
struct PanelsShell : ShellRig {
    // Orientation 1 is the upright 320-wide layout, 3 the 480-wide one. The replaced factory makes
    // a ServerInteractions, whose addresses follow the host given to setMakerHost.
    explicit PanelsShell(int orientation = 1)
        : ShellRig(orientation, {}, [](AppServices& s) {
              s.makeServerInteractions = []() -> std::shared_ptr<MakerServerService> {
                  return std::make_shared<ServerInteractions>();
              };
          }) {
        settle();
        // Bank slot 0 on the pads, as the screens' sampler puts it.
        center().engine()->loadSamplerSlot(0);
    }
    // Past the 0.01 s delay and the 0.25 s slide.
    void slide() { step(0.3); }
    MakerServerService& server() const { return *center().serverInteractions(); }
    float padSeconds(int pad) const { return center().engine()->getDspEngine()->GetSamplerSampleFileDuration(pad); }
    // A pad counts as loaded when its sample has a length above zero; the comparison adds 1 or 0.
    // An emptied bank therefore gives 0.
    int padsWithAudio() const {
        int n = 0;
        for (int pad = 0; pad < DspEngine::kNumPads; ++pad)
            n += padSeconds(pad) > 0;
        return n;
    }
};

// The guide file the help panel holds, told by its page shape.
bool holdsLandscapeGuide(HelpViewController const& help) {
    // The caller makes sure first that a document is held. The size comes back through w and h,
    // and equal sides would count as upright.
    double w = 0, h = 0;
    UXPDF::pageSize(UXPDF::page(help.scrollView()->document(), 1), w, h);
    return w > h;
}

}  // namespace

TEST(WebLink, ClassifiesEveryAddress) {
    using K = WebLink::Kind;
    // The whole prefix has to match, path included: /app/id42 on this host is External, while
    // /other on the same host is an ordinary page.
    std::vector<std::string> const store{"https://store.example/app/"};
    struct Case {
        char const* address;
        K kind;
    };
    // The rows also cover a query after a pseudo-address, a scheme in capitals, a line break
    // inside an address, and a leading dash, which a launched program could take for an option.
    for (auto [address, kind] : std::vector<Case>{{"http://closebrowser", K::Close},
                                                  {"http://closebrowser?x", K::Close},
                                                  {"http://closetoolbar", K::HideToolbar},
                                                  {"https://store.example/app/id42", K::External},
                                                  {"https://host/page", K::Load},
                                                  {"HTTP://host/page", K::Load},
                                                  {"https://store.example/other", K::Load},
                                                  {"file:///etc/passwd", K::Refused},
                                                  {"javascript:x", K::Refused},
                                                  {"-x", K::Refused},
                                                  {"https://host/a\nb", K::Refused},
                                                  {"", K::Refused}})
        EXPECT_EQ(WebLink::classify(address, store), kind) << address;
    EXPECT_EQ(WebLink::classify("https://store.example/app/id42"), K::Load) << "no store on the desktop";
}

TEST(HelpViewController, PagesOfAScrollViewWithoutWidthAreNone) {
    // With no frame set the width is 0, and a page count got by dividing by it would be
    // meaningless, so zero pages are expected even with content 960 wide.
    platform::ui::ScrollView v;
    v.setContentSize({960, 100});
    EXPECT_EQ(pageCountOf(v).pages, 0);
    EXPECT_EQ(pageCountOf(v).current, 0);
    // 960 / 320 gives 3 pages. The offset 200 is 0.625 of a page, which rounds to page 1, where
    // truncation would give 0.
    v.setFrame({0, 0, 320, 100});
    v.setContentOffset({200, 0});
    EXPECT_EQ(pageCountOf(v).pages, 3);
    EXPECT_EQ(pageCountOf(v).current, 1) << "the nearest page";
}

TEST(HelpViewController, GuideByOrientationHeldOnlyWhileOpen) {
    for (int orientation : {1, 3}) {
        SCOPED_TRACE(orientation);
        PanelsShell s(orientation);
        auto& help = *s.main().helpViewController();
        s.main().onHelpShowQuickStartGuide();
        // Just past the 0.01 s delay, so the slide has begun but is far from its end.
        s.step(0.02);
        ASSERT_TRUE(help.activityIndicator()->isAnimating()) << "while it slides in";
        EXPECT_FALSE(help.scrollView()->document()) << "loaded only once the slide has ended";
        s.slide();
        ASSERT_TRUE(help.scrollView()->document());
        EXPECT_EQ(holdsLandscapeGuide(help), orientation == 3);
        EXPECT_EQ(help.view()->bounds().width(), orientation == 3 ? 480 : 320);
        EXPECT_EQ(help.pageControl()->numberOfPages(), 4);
        EXPECT_EQ(help.pageControl()->currentPage(), 0);
        // Time for the pages to become fully opaque after loading.
        s.step(0.3);
        EXPECT_EQ(help.scrollView()->alpha(), 1.f);

        // One view width is one page. The page control follows the offset itself, without a step
        // of the clock.
        float const w = help.scrollView()->bounds().width();
        help.scrollView()->setContentOffset({w, 0});
        EXPECT_EQ(help.pageControl()->currentPage(), 1);

        help.hidePanel();
        s.step(0.02);
        EXPECT_FALSE(help.scrollView()->document()) << "dropped as the slide-out starts";
        s.slide();
        // Shown again with the same size: loaded again, from its first page.
        help.showPanel();
        // Leaves room for the slide and the loading after it. The page control was left on 1, so
        // the 0 below shows that it was reset.
        s.step(0.6);
        ASSERT_TRUE(help.scrollView()->document());
        EXPECT_EQ(help.pageControl()->currentPage(), 0);
    }
}

TEST(HelpViewController, AMissingGuideLeavesAnEmptyPanel) {
    PanelsShell s;
    screen_test::OverlayResources res;
    // Asked for once the overlay exists, so that the path names the overlay's link and not the
    // real guide.
    fs::path const guide = SomeFileManagerUtils::pathInAppResources(HelpViewController::kPortraitGuide);
    ASSERT_TRUE(fs::is_symlink(guide)) << "only the overlay's link goes";
    // Removing a symbolic link leaves the file it points to alone.
    fs::remove(guide);
    auto& help = *s.main().helpViewController();
    help.showPanel();
    s.step(0.6);
    EXPECT_TRUE(help.isPanelVisible());
    EXPECT_FALSE(help.scrollView()->document());
    EXPECT_EQ(help.scrollView()->subviews().size(), 0u);
    EXPECT_EQ(help.pageControl()->numberOfPages(), 0);
}

TEST(InfoPanels, LayoutsFollowThePanelSize) {
    PanelsShell s;
    auto& info = *s.main().infoViewController();
    auto& legal = *s.main().infoLegalViewController();
    struct Case {
        platform::ui::Rect frame;
        bool infoLandscape, legalLandscape;
    };
    // Two rules are told apart here. The info panel expects its wide layout in the rows exactly
    // 480 wide, the legal panel in those wider than high. So 500 x 320 turns just the legal panel,
    // and the square 480 x 480 just the info panel.
    for (auto [frame, infoLandscape, legalLandscape] : std::vector<Case>{{{0, 0, 480, 320}, true, true},
                                                                         {{0, 0, 320, 480}, false, false},
                                                                         {{0, 0, 500, 320}, false, true},
                                                                         {{0, 0, 480, 480}, true, false},
                                                                         {{0, 26, 480, 294}, true, true}}) {
        SCOPED_TRACE(testing::Message() << frame.width() << " x " << frame.height());
        info.setViewFrame(frame);
        // The layout hooks are called directly, since showing the panels would size them by the
        // device and not by the row's frame.
        info.viewWillAppear(true);
        EXPECT_EQ(info.infoViewLandscape()->isHidden(), !infoLandscape);
        EXPECT_EQ(info.infoViewPortrait()->isHidden(), infoLandscape);
        legal.setViewFrame(frame);
        legal.viewWillShowWithChangedLayout();
        EXPECT_EQ(legal.landscapeView()->isHidden(), !legalLandscape);
        EXPECT_EQ(legal.portraitView()->isHidden(), legalLandscape);
        // Both layouts fill the panel, the hidden one too, so either can be revealed without being
        // resized.
        EXPECT_EQ(legal.landscapeView()->frame(), legal.view()->bounds());
        EXPECT_EQ(legal.portraitView()->frame(), legal.view()->bounds());
    }
}

TEST(InfoPanels, LegalPanelTurnsWithTheDevice) {
    PanelsShell s;
    auto& legal = *s.main().infoLegalViewController();
    s.main().openInfoLegal();
    s.slide();
    EXPECT_FALSE(legal.portraitView()->isHidden());
    // Hidden before the device turns, so that the next showing has to notice the new size by
    // itself.
    legal.hidePanel();
    s.slide();
    s.step(1.1);  // past the rotation guard
    ASSERT_TRUE(s.window().rotateTo(3));
    s.step(0.6);
    legal.showPanel();
    s.slide();
    EXPECT_EQ(legal.view()->bounds().width(), 480);
    EXPECT_FALSE(legal.landscapeView()->isHidden()) << "a changed layout is arranged again";
    EXPECT_TRUE(legal.portraitView()->isHidden());
}

TEST(InfoPanels, MoreInfoAndCreditsOpenOneArgumentOnlyWithAHost) {
    RecordingLauncher launcher;
    PanelsShell s;
    auto& info = *s.main().infoViewController();
    auto& legal = *s.main().infoLegalViewController();
    // Without a host neither button may launch anything. If one did, its call would turn up as an
    // extra in the comparison at the end.
    setMakerHost("");
    info.onMoreInfo();
    legal.onDisplayCreditsUrl();
    setMakerHost("maker.example.org");
    info.onMoreInfo();
    legal.onDisplayCreditsUrl();
    // Taken while the host is still set, because the addresses are built from it.
    std::string const more = s.server().learnMoreUrl(), credits = s.server().creditsUrl();
    setMakerHost("");
    // rfind from position 0 can match at the very start alone, which makes it a test for a prefix.
    ASSERT_EQ(more.rfind("https://maker.example.org/", 0), 0u) << more;
    EXPECT_EQ(launcher.calls(2), sorted({{more}, {credits}}));
}

TEST(WebAccountController, SupportOpensInTheBrowserOnceSlidInThenAtOnce) {
    RecordingLauncher launcher;
    setMakerHost("maker.example.org");
    PanelsShell s;
    auto& web = *s.main().webAccountController();
    std::string const support = s.server().openUserSupportUrl();
    ASSERT_FALSE(support.empty());
    // Kept for comparison: the pads must first have audio, or finding them empty later would prove
    // nothing.
    int const loaded = s.padsWithAudio();
    ASSERT_GT(loaded, 0) << "bank slot 0 is on the pads";

    // Tech support on the guide closes it and opens the web panel.
    auto& help = *s.main().helpViewController();
    help.showPanel();
    s.step(0.6);
    platform::ui::Point const techSupport{56, 22};  // the bar's first button, the panel at the window's origin
    s.window().touchDown(1, techSupport);
    s.window().touchUp(1, techSupport);
    s.step(0.02);
    EXPECT_FALSE(help.isPanelVisible());
    EXPECT_TRUE(web.isPanelVisible());
    EXPECT_EQ(web.pendingOpenUrl(), support) << "its view is not loaded yet";
    // 0.12 s in all since the touch: past the delay, but still inside the 0.25 s slide.
    s.step(0.1);
    EXPECT_TRUE(web.pendingOpenUrl()) << "still waiting for the end of the slide";
    EXPECT_EQ(s.padsWithAudio(), loaded);
    // Now 0.32 s since the touch, beyond delay and slide together, so the waiting address has been
    // opened.
    s.step(0.2);
    EXPECT_FALSE(web.pendingOpenUrl());
    EXPECT_EQ(s.padsWithAudio(), 0) << "no audio on the pads while the page shows";
    EXPECT_TRUE(web.waitingBlack()->isHidden());
    EXPECT_FALSE(web.webView()->isHidden());
    EXPECT_EQ(web.webView()->text(), WebAccountController::kOpenedText);
    EXPECT_FALSE(web.closeToolbar()->isHidden());

    web.hidePanel();
    s.slide();
    EXPECT_EQ(s.padsWithAudio(), loaded) << "the pads are back once the panel has gone";
    // Later openings go at once.
    s.main().openManual();
    EXPECT_FALSE(web.pendingOpenUrl());
    // Asked for before the host is cleared on the next line, for the same reason as the support
    // address.
    std::string const manual = s.server().openUserManualUrl();
    setMakerHost("");
    EXPECT_EQ(launcher.calls(2), sorted({{support}, {manual}}));
    s.slide();
}

TEST(WebAccountController, PseudoAddressesCloseThePanelOrHideTheToolbar) {
    RecordingLauncher launcher;
    PanelsShell s;
    auto& web = *s.main().webAccountController();
    // Gives the panel a store, so that the address under it below is passed to the system instead
    // of being treated as a page.
    web.setStorePrefixes({"https://store.example/"});
    int const loaded = s.padsWithAudio();
    web.showPanel();
    s.slide();
    ASSERT_EQ(s.padsWithAudio(), 0);

    web.openUrlPage("http://closetoolbar");
    EXPECT_TRUE(web.closeToolbar()->isHidden());
    EXPECT_TRUE(web.isPanelVisible());
    web.openUrlPage("https://store.example/app/1");
    EXPECT_TRUE(web.isPanelVisible()) << "the store's page goes to the system";

    web.openUrlPage("http://closebrowser?from=page");
    EXPECT_FALSE(web.isPanelVisible());
    // Still in the slide-out, when the pads have to stay empty.
    s.step(0.1);
    EXPECT_EQ(s.padsWithAudio(), 0) << "not before the panel has gone";
    s.slide();
    EXPECT_EQ(s.padsWithAudio(), loaded);
    EXPECT_EQ(launcher.calls(1), (Calls{{"https://store.example/app/1"}})) << "pseudo-addresses open nothing";
}

TEST(WebAccountController, PagesThatCannotOpenSaySo) {
    RecordingLauncher launcher;
    PanelsShell s;  // no maker host: the support address is empty
    auto& web = *s.main().webAccountController();
    s.main().openSupport();
    s.slide();
    ASSERT_TRUE(web.isPanelVisible());
    EXPECT_FALSE(web.waitingBlack()->isHidden());
    EXPECT_FALSE(web.waitingIndicator()->isAnimating());
    EXPECT_EQ(web.waitingLabel()->text(), WebAccountController::kNotAvailableText);
    EXPECT_FALSE(web.closeToolbar()->isHidden()) << "so that the user can close it";

    for (std::string const address : {"file:///etc/passwd", "javascript:x", "-x"}) {
        // Cleared each time, so that the message of the previous address cannot satisfy the check.
        web.waitingLabel()->setText("");
        web.openUrlPage(address);
        EXPECT_EQ(web.waitingLabel()->text(), WebAccountController::kNotAvailableText) << address;
    }
    // PATH stays broken for this one address. The text is checked with no step of the clock, so
    // the failure has to be known by the time openUrlPage returns.
    launcher.breakLauncher();
    web.openUrlPage("https://host/page");
    launcher.mendLauncher();
    EXPECT_EQ(web.waitingLabel()->text(), WebAccountController::kNotAvailableText) << "a failed launch";
    EXPECT_FALSE(web.waitingBlack()->isHidden());
    EXPECT_TRUE(web.webView()->isHidden());
    // Covers the whole test: neither the refused addresses nor the failed launch reached the
    // recorder.
    EXPECT_EQ(launcher.calls(0), Calls{});
}
