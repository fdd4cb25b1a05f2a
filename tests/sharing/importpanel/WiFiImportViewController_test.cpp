/*
 * Uploads files over HTTP to the import dialog's own server and checks the views, the list of
 * saved paths and the calls to the delegate. The dialog opens over the host's view on a port
 * chosen by the system, and the tests read the address from its label. Uploads block, so they run
 * beside the main loop, which has to be pumped for the dialog to take them in. An open dialog
 * keeps itself alive, so it must be closed, by Done or in TearDown, before the next test.
 */
#include "sharing/importpanel/WiFiImportViewController.h"

#include "support/CurlUpload.h"
#include "support/DialogRig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace sharing::importpanel;
using sharing_test::DialogRig;
using sharing_test::ReadBytes;
using sharing_test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// The name of an imported file is read from the end of pathsList(), so the dialog must add the
// path before it tells the delegate; back() on an empty list is undefined.
struct ImportLog : WiFiImportDelegate {
    std::vector<std::string> heard;
    void onWiFiImportFileImported(WiFiImportViewController& d) override {
        heard.push_back("imported " + fs::path(d.pathsList().back()).filename().string());
    }
    void onWiFiImportUserClosed(WiFiImportViewController&) override { heard.push_back("closed"); }
    void onWiFiImportCannotStart(WiFiImportViewController&) override { heard.push_back("cannot start"); }
};

using orbel::test::CurlUpload;

class WiFiImportTest : public ::testing::Test {
protected:
    void SetUp() override { WiFiImportViewController::setDefaultPort(0); }
    void TearDown() override {
        // An open dialog holds itself and its server, which would hear the
        // next test's uploads.
        if (dialog)
            dialog->close();
        WiFiImportViewController::setDefaultPort(sharing::webimport::WebImport::kPort);
        // Removed after every test, as a limit left in the shared defaults would refuse the large
        // upload of another test.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("webImportUploadLimit");
    }
    // Opens the dialog over the host's view; it shows at once.
    void open() {
        dialog = WiFiImportViewController::createImportViewController();
        dialog->setDelegate(log);
        dialog->runInView(rig.host->view());
        // A failed ASSERT leaves only open(), not the test that called it.
        ASSERT_EQ(rig.host->view()->subviews().size(), 1u);
        // Lets the opening fade run out, so that tests find the views at full alpha.
        rig.step(0.25);
    }
    // The label shows the address without its final slash, which is added here for the request.
    std::string url() const { return dialog->connectUrl()->text() + "/"; }
    // i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so i = 0 gives 0 but i = 256
    // gives 1793, which is 1 as a byte. A piece lost or swapped in a large upload therefore
    // changes the content. The result is never shorter than the four bytes of "RIFF".
    fs::path sample(std::string const& name, std::size_t size) {
        std::string bytes = "RIFF";
        for (std::size_t i = 0; bytes.size() < size; ++i)
            bytes += char(i * 7 + i / 251);
        auto const p = rig.home.path() / "picked" / name;
        WriteBytes(p, bytes);
        return p;
    }

    DialogRig rig;
    std::shared_ptr<ImportLog> log = std::make_shared<ImportLog>();
    std::shared_ptr<WiFiImportViewController> dialog;
};

}  // namespace

TEST_F(WiFiImportTest, ShowsTheAddressOverTheTarget) {
    open();
    EXPECT_EQ(dialog->connectUrl()->text().rfind("http://127.0.0.1:", 0), 0u) << dialog->connectUrl()->text();
    EXPECT_EQ(dialog->view()->frame(), rig.host->view()->bounds());
    EXPECT_FLOAT_EQ(dialog->view()->presentation().alpha, 1);
    EXPECT_FLOAT_EQ(dialog->innerView()->presentation().alpha, 1);
    EXPECT_FLOAT_EQ(dialog->progressView()->alpha(), 0);
    EXPECT_FALSE(dialog->targetView());
}

// The bar shows while a file comes in, stands at 1 at the end and fades
// over 0.5 s; each file reaches the delegate in order.
TEST_F(WiFiImportTest, UploadsShowProgressAndReachTheDelegateInOrder) {
    open();
    auto const kick = sample("kick.wav", 256 * 1024);
    // Filled and read by the main thread alone. The client thread shares only finished, which is
    // atomic, and status, which is read after the join.
    std::vector<std::pair<float, float>> seen;  // alpha, progress while under way
    std::atomic<bool> finished{false};
    long status = 0;
    // The upload needs a thread of its own because this one must keep the main loop turning and
    // sample the bar meanwhile.
    std::thread client([&] {
        status = CurlUpload(url(), kick, "kick.wav", 400 * 1024);
        finished = true;
    });
    rig.pumpUntil([&] {
        if (dialog->progressView()->alpha() == 1)
            seen.emplace_back(dialog->progressView()->alpha(), dialog->progressView()->progress());
        return finished.load();
    });
    client.join();
    rig.pumpUntil([] { return true; });
    EXPECT_EQ(status, 200);
    // At least one sample must lie strictly between 0 and 1; a bar that jumps from empty to full
    // would fail.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](auto s) { return s.second > 0 && s.second < 1; }))
        << seen.size() << " samples";
    EXPECT_FLOAT_EQ(dialog->progressView()->progress(), 1);
    EXPECT_FLOAT_EQ(dialog->progressView()->presentation().alpha, 1);
    // Half of the fade; the wide bounds below allow for an eased curve. The next step brings the
    // total to 0.51 s, just past the end.
    rig.step(0.25);
    float const halfway = dialog->progressView()->presentation().alpha;
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, 0.9f);
    rig.step(0.26);
    EXPECT_FLOAT_EQ(dialog->progressView()->presentation().alpha, 0);

    auto const snare = sample("snare.wav", 3000);
    EXPECT_EQ(rig.whilePumping([&] { return CurlUpload(url(), snare, "snare.wav"); }), 200);
    ASSERT_EQ(dialog->pathsList().size(), 2u);
    EXPECT_EQ(fs::path(dialog->pathsList()[0]).parent_path().filename(), "songs");
    EXPECT_EQ(fs::path(dialog->pathsList()[0]).filename(), "kick.wav");
    EXPECT_EQ(ReadBytes(dialog->pathsList()[0]), ReadBytes(kick));
    EXPECT_EQ(log->heard, (std::vector<std::string>{"imported kick.wav", "imported snare.wav"}));
}

TEST_F(WiFiImportTest, DoneClosesOnceAndStopsTheServer) {
    open();
    std::weak_ptr<WiFiImportViewController> weak = dialog;
    // The address and the button are fetched while the dialog can still be reached, since the test
    // drops its pointer before the taps.
    auto const address = url();
    auto const done = dialog->doneButton();
    dialog.reset();
    ASSERT_FALSE(weak.expired());
    rig.tapCentreOf(*done);
    // The second tap goes to the same place by its coordinates, after the first has already closed
    // the dialog, and must not report a second close.
    rig.tap(done->convertPointToView(done->bounds().center(), nullptr));
    EXPECT_EQ(log->heard, std::vector<std::string>{"closed"});
    EXPECT_TRUE(rig.host->view()->subviews().empty());
    rig.step(0.1);
    EXPECT_TRUE(weak.expired());
    auto const file = sample("late.wav", 100);
    // An upload to the old address yields -1 and not an HTTP status, so nothing answers there any
    // more.
    EXPECT_EQ(rig.whilePumping([&] { return CurlUpload(address, file, "late.wav"); }), -1);
}

// Refused uploads are told in an "Error" alert; nothing is listed and the
// dialog stays for the next file.
TEST_F(WiFiImportTest, RefusedUploadsAlertAndTheDialogStays) {
    open();
    // At 100000 bytes only big.wav with its 200000 is over the limit; the 100-byte files can be
    // refused only for their names.
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(100000, "webImportUploadLimit");
    struct Case {
        std::string name;
        std::size_t size;
    };
    for (Case const& c :
         std::vector<Case>{{"..", 100}, {".hidden.wav", 100}, {"notes.txt", 100}, {"big.wav", 200000}}) {
        SCOPED_TRACE(c.name);
        // The file on disk is called "upload" in each case and c.name is only sent with the
        // request, so even ".." can be tried.
        auto const file = sample("upload", c.size);
        rig.whilePumping([&] { return CurlUpload(url(), file, c.name); });
        ASSERT_EQ(DialogRig::messages().size(), 1u) << testing::PrintToString(DialogRig::messages());
        EXPECT_EQ(DialogRig::top()->title(), "Error");
        // Dismissed so that the next case again finds exactly one alert.
        DialogRig::top()->pressButtonAtIndex(0);
    }
    EXPECT_TRUE(dialog->pathsList().empty());
    EXPECT_TRUE(log->heard.empty());
    EXPECT_EQ(rig.host->view()->subviews().size(), 1u);
    auto const fine = sample("fine.wav", 500);
    EXPECT_EQ(rig.whilePumping([&] { return CurlUpload(url(), fine, "fine.wav"); }), 200);
    EXPECT_EQ(log->heard, std::vector<std::string>{"imported fine.wav"});
}

TEST_F(WiFiImportTest, ATakenPortCannotStart) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(fd, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // getsockname gives the port in network byte order, so it is converted before it becomes the
    // default.
    WiFiImportViewController::setDefaultPort(ntohs(a.sin_port));
    dialog = WiFiImportViewController::createImportViewController();
    // Watches a dialog that never gets to serve: it must release itself after the failure, with no
    // Done to close it.
    std::weak_ptr<WiFiImportViewController> weak = dialog;
    dialog->setDelegate(log);
    dialog->runInView(rig.host->view());
    dialog.reset();
    // The socket is closed only after this step, so the port stays taken until the start has
    // failed.
    rig.step(0.1);
    ::close(fd);
    EXPECT_EQ(log->heard, std::vector<std::string>{"cannot start"});
    ASSERT_EQ(DialogRig::messages().size(), 1u);
    EXPECT_EQ(DialogRig::top()->title(), "Error");
    EXPECT_TRUE(rig.host->view()->subviews().empty());
    EXPECT_TRUE(weak.expired());
}
