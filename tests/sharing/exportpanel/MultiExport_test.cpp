/*
 * Presses the buttons of the export chooser's sheet on a simulated host and checks what comes out:
 * a mail command with an attached copy, a file in the documents folder, or an HTTP server holding
 * the file. A test keeps only a weak pointer to the chooser once its sheet is up, so the pointer's
 * expiry shows that the export has let go of itself, while a counting delegate shows that the end
 * was told once. Port 0 is set before a server starts and the real default is put back afterwards,
 * because that default is shared by all dialogs.
 */
#include "sharing/exportpanel/MultiExport.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "sharing/exportpanel/MultiExportPrivate.h"
#include "sharing/exportpanel/WiFiExportViewController.h"
#include "sharing/mail/MailComposer.h"
#include "sharing/webexport/HttpText.h"
#include "support/DialogRig.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace sharing::exportpanel;
using sharing_test::DialogRig;
using sharing_test::ReadBytes;
using sharing_test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// A count and not a flag, so that a second call for the same export shows up as 2.
struct DoneLog : MultiExportDelegate {
    int done = 0;
    void onMultiExportDone(MultiExport&) override { ++done; }
};

// Curl may deliver a body in several pieces, so each one is appended by its length, which also
// keeps NUL bytes. Returning anything but size * n would make curl abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// The body at url, or "error ..." when the fetch fails.
std::string CurlGet(std::string const& url) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Bounds the wait for a server that accepts the connection but never answers.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // Without this an HTTP status of 400 or more would still end in CURLE_OK, and its error page
    // would pass for the body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    CURLcode const rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK ? body : "error " + std::string(curl_easy_strerror(rc));
}

// The first view of type T under v, depth first.
template <class T>
T* FindView(platform::ui::View& v) {
    // v itself is tried before its subviews, so a match may be v. The result is a plain pointer
    // into the tree and is null when nothing matches.
    if (auto* t = dynamic_cast<T*>(&v))
        return t;
    for (auto const& sub : v.subviews())
        if (auto* t = FindView<T>(*sub))
            return t;
    return nullptr;
}

// A listening socket on 127.0.0.1, so the port is taken.
struct TakenPort {
    // The socket stays open as long as the object lives, so a TakenPort has to outlive the attempt
    // to start a server on its port.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    TakenPort() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port in a is still zero here, so the kernel picks a free one at bind, and
        // getsockname reads back which one it was.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 1);
        // getsockname reads len as the size of the buffer before it writes the real size, so it
        // must be set first.
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~TakenPort() { ::close(fd); }
};

class MultiExportTest : public ::testing::Test {
protected:
    // Binding to port 0 lets the system choose a free port, so a busy default port cannot fail a
    // test. The real address must then be read from the dialog.
    void SetUp() override { WiFiExportViewController::setDefaultPort(0); }
    void TearDown() override { WiFiExportViewController::setDefaultPort(sharing::webexport::WebExport::kPort); }

    // Opens the chooser on file; the sheet is checked as it shows.
    std::weak_ptr<MultiExport> open(fs::path const& file) {
        // This is the only strong pointer the test ever has, and it ends with the function. A
        // chooser still alive through the returned weak pointer is therefore kept by something
        // other than the test.
        auto chooser = MultiExport::createMultiExport();
        chooser->setDelegate(log);
        chooser->exportPathInViewController(file.string(), rig.host);
        auto sheet = DialogRig::top();
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value;
        // the if below then guards against the null sheet.
        EXPECT_TRUE(sheet);
        if (sheet) {
            EXPECT_EQ(sheet->title(), "Export");
            EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"E-Mail", "Wi-Fi", "File Sharing", "Cancel"}));
            EXPECT_EQ(sheet->cancelButtonIndex(), 3);
        }
        return chooser;
    }
    // Recordings lie in a folder of their own, apart from documents(), so a shared copy can share
    // the name of its source without being the same file.
    fs::path recording(std::string const& name, std::string const& bytes = "mix bytes\r\n\0 end") {
        auto const p = rig.home.path() / "recordings" / name;
        WriteBytes(p, bytes);
        return p;
    }
    fs::path documents() const { return SomeFileManagerUtils::appDocumentsPath(); }

    DialogRig rig;
    std::shared_ptr<DoneLog> log = std::make_shared<DoneLog>();
};

}  // namespace

// Each road that ends at once tells the delegate once, at the press, and the
// chooser is gone after it.
TEST(MultiExport, RoadsThatEndAtOnceTellOneDoneAtThePress) {
    struct Case {
        char const* button;
        bool mailProgram;
        std::vector<std::string> alerts;
    };
    for (Case const& c : std::vector<Case>{
             {"E-Mail", true, {}},
             {"E-Mail", false, {MailComposer::kNotConfigured}},
             {"File Sharing", true, {MultiExportPrivate::kShared}},
             {"Cancel", true, {}},
         }) {
        SCOPED_TRACE(std::string(c.button) + (c.mailProgram ? "" : " without mail"));
        // Made anew in each turn, so alerts do not add up: the File Sharing case expects exactly
        // one message although the case before it raised another.
        DialogRig rig;
        // Stays empty in the cases without a mail program, and is read below only when there is
        // one.
        fs::path mailLog;
        if (c.mailProgram)
            mailLog = rig.addRecordingProgram("xdg-email");
        else
            ::setenv("PATH", rig.bin().c_str(), 1);  // no xdg-email anywhere
        auto chooser = MultiExport::createMultiExport();
        auto log = std::make_shared<DoneLog>();
        chooser->setDelegate(log);
        auto const file = rig.home.path() / "take.m4a";
        WriteBytes(file, "m4a");
        chooser->exportPathInViewController(file.string(), rig.host);
        // Taken before the strong pointer is dropped, as there would be nothing left to watch
        // afterwards.
        std::weak_ptr<MultiExport> weak = chooser;
        chooser.reset();
        ASSERT_FALSE(weak.expired()) << "the chooser holds itself while the sheet shows";
        rig.tapButton(c.button);
        // Checked with no step in between, so the delegate has to be told within the press itself.
        // The same check after a one-second step catches a second call that comes late.
        EXPECT_EQ(log->done, 1);
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(DialogRig::messages(), c.alerts);
        rig.step(1);
        EXPECT_EQ(log->done, 1);
        if (std::string(c.button) == "E-Mail" && c.mailProgram) {  // its end, before the home goes
            EXPECT_TRUE(rig.pumpUntil([&] { return MailComposer::runningCount() == 0; }));
            EXPECT_EQ(DialogRig::runsIn(mailLog).size(), 1u);
        }
    }
}

TEST_F(MultiExportTest, MailStartsXdgEmailWithTheSubjectBodyAndAnExactCopy) {
    auto const args = rig.addRecordingProgram("xdg-email");
    // The explicit length 11 carries the bytes past the NUL; built from the literal alone, the
    // string would end after "RIFF" and the test would miss a copy that stops at a NUL.
    std::string const bytes("RIFF\0\r\n--x\xff", 11);
    auto const file = recording("Friday mix.wav", bytes);
    open(file);
    rig.tapButton("E-Mail");
    // The mail program is a process of its own, so its log fills some time after the press. This
    // is an ASSERT because the first run is indexed below.
    ASSERT_TRUE(rig.pumpUntil([&] { return DialogRig::runsIn(args).size() == 1; }));
    EXPECT_TRUE(rig.pumpUntil([&] { return MailComposer::runningCount() == 0; })) << "xdg-email reaped";
    // The program is given a copy in the attachment folder and not the path of the recording, so
    // both the path and the bytes of that copy are checked.
    auto const attached = MailComposer::attachmentFolder() / "Friday mix.wav";
    EXPECT_EQ(DialogRig::runsIn(args)[0],
              (std::vector<std::string>{"--subject", "My Velmora Audio File", "--body",
                                        "This is my Velmora Audio File. Enjoy!\nSent from my Velmora\n\n", "--attach",
                                        attached.string()}));
    EXPECT_EQ(ReadBytes(attached), bytes);
    EXPECT_EQ(log->done, 1);
}

// Names with blanks, quotes, commas, "&" and "é" reach the mail program as
// one argument; the characters a mail command line cannot carry become "_".
TEST_F(MultiExportTest, MailAttachmentNamesStayOneArgument) {
    auto const args = rig.addRecordingProgram("xdg-email");
    struct Case {
        std::string name, attached;
    };
    // In the second name the closing quote and the comma stand side by side, which gives two "_"
    // in a row, while the blank and the two bytes of "é" stay. The leading dashes of the last name
    // may stay because the argument is a full path and so does not begin with them.
    std::vector<Case> const cases = {
        {"my mix & more.m4a", "my mix & more.m4a"},
        {"Caf\xc3\xa9 \"live\", part 2.m4a", "Caf\xc3\xa9 _live__ part 2.m4a"},
        {"tab\there's.wav", "tab_here_s.wav"},
        {"--attach.m4a", "--attach.m4a"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each file holds its own name as its content, so an attachment taken from the wrong
        // recording would be noticed.
        open(recording(cases[i].name, cases[i].name));
        rig.tapButton("E-Mail");
        // One at a time: the stand-ins share their log.
        ASSERT_TRUE(rig.pumpUntil([&] { return DialogRig::runsIn(args).size() == i + 1; }));
    }
    EXPECT_TRUE(rig.pumpUntil([&] { return MailComposer::runningCount() == 0; }));
    auto const runs = DialogRig::runsIn(args);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Three options with one value each make six arguments, and the path is the last, at index
        // 5. A name split at its blanks would raise the count.
        ASSERT_EQ(runs[i].size(), 6u);
        auto const attached = MailComposer::attachmentFolder() / cases[i].attached;
        EXPECT_EQ(runs[i][5], attached.string());
        EXPECT_EQ(ReadBytes(attached), cases[i].name);
    }
}

TEST_F(MultiExportTest, MailOfAFileGoneMeanwhileStartsNothing) {
    auto const args = rig.addRecordingProgram("xdg-email");
    auto const file = recording("gone.m4a");
    open(file);
    // Removed after the sheet is up, so the loss can only be found when the button is pressed.
    fs::remove(file);
    rig.tapButton("E-Mail");
    EXPECT_EQ(DialogRig::messages(), std::vector<std::string>{MailComposer::kCannotAttach});
    EXPECT_EQ(MailComposer::runningCount(), 0u);
    EXPECT_FALSE(fs::exists(args));
    EXPECT_EQ(log->done, 1);
}

TEST_F(MultiExportTest, MailCopiesOfAnEarlierRunGoAtTheNextStart) {
    // Planted before the parent controller is set, since that call is what empties the folder.
    WriteBytes(MailComposer::attachmentFolder() / "old.m4a", "old");
    MailComposer::setSharedParentViewController(rig.host);
    EXPECT_FALSE(fs::exists(MailComposer::attachmentFolder() / "old.m4a"));
    EXPECT_EQ(MailComposer::sharedParentViewController(), rig.host);
}

TEST_F(MultiExportTest, FileSharingReplacesAnOlderCopy) {
    // Longer than the new content on purpose: writing over it without cutting it off would leave
    // the old tail behind "new".
    WriteBytes(documents() / "Friday mix.m4a", "an older, longer copy of the mix");
    open(recording("Friday mix.m4a", "new"));
    rig.tapButton("File Sharing");
    EXPECT_EQ(ReadBytes(documents() / "Friday mix.m4a"), "new");
    EXPECT_EQ(DialogRig::messages(), std::vector<std::string>{"File now available in iTunes File Sharing"});
    // Counts the folder's entries; a temporary file left by the copy would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(documents()), fs::directory_iterator()), 1);
}

// The older copy is only replaced by a whole new one: a source gone before
// the copy leaves it as it was and no partial file beside it.
TEST_F(MultiExportTest, FailedFileSharingKeepsTheOlderCopy) {
    WriteBytes(documents() / "gone.m4a", "older");
    // Has the same name as the older copy, so the failing export aims at exactly that path.
    auto const file = recording("gone.m4a");
    open(file);
    fs::remove(file);
    rig.tapButton("File Sharing");
    EXPECT_EQ(DialogRig::messages(), std::vector<std::string>{"Errors sharing file. Check your device free space."});
    EXPECT_EQ(ReadBytes(documents() / "gone.m4a"), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(documents()), fs::directory_iterator()), 1);
    EXPECT_EQ(log->done, 1);
}

TEST_F(MultiExportTest, WiFiServesTheFileUntilDone) {
    std::string const bytes("RIFF\0wifi bytes\r\n", 17);
    auto const file = recording("kick.wav", bytes);
    // Unlike the other roads this one goes on after the press: the delegate must hear nothing
    // until Done, and the chooser must stay alive while it serves.
    auto chooser = open(file);
    rig.tapButton("Wi-Fi");
    EXPECT_EQ(log->done, 0);
    // 0.45 s and then 0.05 s close in on the 0.5 s delay from both sides, so an address that comes
    // early fails as well as one that comes late.
    rig.step(0.45);
    EXPECT_TRUE(rig.host->view()->subviews().empty()) << "the address comes 0.5 s after the start";
    rig.step(0.05);
    ASSERT_EQ(rig.host->view()->subviews().size(), 1u);
    // A copy of the pointer, which keeps the dialog's views alive after Done removes them from the
    // host. The last fetch still reads its address through url.
    auto const dialogView = rig.host->view()->subviews()[0];
    EXPECT_EQ(dialogView->frame(), rig.host->view()->bounds());
    // presentation() gives the value on screen during the animation: the fade starts at 0.1 and
    // has reached 1 a quarter of a second later.
    EXPECT_NEAR(dialogView->presentation().alpha, 0.1f, 1e-3);
    rig.step(0.25);
    EXPECT_FLOAT_EQ(dialogView->presentation().alpha, 1);

    // The address the dialog shows serves the file.
    platform::ui::TextView* url = nullptr;
    for (auto const& sub : dialogView->subviews()[0]->subviews())
        if (auto* t = dynamic_cast<platform::ui::TextView*>(sub.get()); t && t->text().rfind("http", 0) == 0)
            url = t;
    ASSERT_TRUE(url);
    ASSERT_EQ(url->text().rfind("http://127.0.0.1:", 0), 0u) << url->text();
    ASSERT_EQ(url->text().back(), '/');
    EXPECT_NE(rig.whilePumping([&] { return CurlGet(url->text()); }).find("kick.wav"), std::string::npos);
    // The address ends in "/" and an absolute path begins with one, so the first character is
    // dropped to keep a single slash between them.
    auto const href = sharing::webexport::EncodePercentPath(file.string()).substr(1);
    EXPECT_EQ(rig.whilePumping([&] { return CurlGet(url->text() + href); }), bytes);
    EXPECT_EQ(log->done, 0);
    EXPECT_FALSE(chooser.expired());

    auto* done = FindView<platform::ui::Button>(*dialogView);
    ASSERT_TRUE(done);
    rig.tapCentreOf(*done);
    EXPECT_EQ(log->done, 1);
    EXPECT_TRUE(chooser.expired());
    EXPECT_TRUE(rig.host->view()->subviews().empty());
    rig.step(0.1);
    // CurlGet returns text that begins with "error" on failure, so a position of 0 means the fetch
    // failed.
    EXPECT_EQ(rig.whilePumping([&] { return CurlGet(url->text()).rfind("error", 0); }), 0u) << "server stopped";
}

TEST(MultiExport, WiFiWithoutAnAddressOrPortTellsWhyAndEnds) {
    struct Case {
        char const* name;
        char const* message;
        bool noInterface;
    };
    for (Case const& c : std::vector<Case>{{"no interface", WiFiExportViewController::kNoAddress, true},
                                           {"port taken", WiFiExportViewController::kCannotStart, false}}) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        TakenPort taken;
        // Set in each turn; the case without an interface must not fail for its port instead.
        WiFiExportViewController::setDefaultPort(0);
        // Naming an interface that does not exist leaves the dialog without an address to show,
        // while its port is free.
        if (c.noInterface)
            platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("nosuchif0")),
                                                                           "networkInterface");
        else
            WiFiExportViewController::setDefaultPort(taken.port);
        auto log = std::make_shared<DoneLog>();
        auto chooser = MultiExport::createMultiExport();
        chooser->setDelegate(log);
        std::weak_ptr<MultiExport> weak = chooser;
        auto const file = rig.home.path() / "kick.wav";
        WriteBytes(file, "wav");
        chooser->exportPathInViewController(file.string(), rig.host);
        chooser.reset();
        rig.tapButton("Wi-Fi");
        EXPECT_EQ(log->done, 1);
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(DialogRig::messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(rig.host->view()->subviews().empty());
        // One second is well past the 0.5 s after which an address would appear, so a late
        // callback would be counted here.
        rig.step(1);
        EXPECT_EQ(log->done, 1);
    }
    // This test has no fixture and so no TearDown, which is why the default port is put back by
    // hand.
    WiFiExportViewController::setDefaultPort(sharing::webexport::WebExport::kPort);
}

// Both endings go into one list, so a repeated end or a mix of the two is seen in a single
// comparison.
struct ExportEnds : WiFiExportDelegate {
    std::vector<std::string> heard;
    void onWiFiExportCannotStart(WiFiExportViewController&) override { heard.push_back("cannot start"); }
    void onWiFiExportUserClosed(WiFiExportViewController&) override { heard.push_back("closed"); }
};

// A second Done, or an address after the close, is not a second end.
TEST_F(MultiExportTest, WiFiDialogTellsOneEnd) {
    auto const file = recording("kick.wav");
    auto ends = std::make_shared<ExportEnds>();
    auto dialog = WiFiExportViewController::createExportViewController();
    std::weak_ptr<WiFiExportViewController> weak = dialog;
    dialog->setDelegate(ends);
    // Runs the dialog without a chooser, so its own calls to the delegate can be counted.
    dialog->runPublishPathInView(file.string(), rig.host->view());
    rig.step(0.5);
    dialog->onDoneHit();
    dialog->onDoneHit();
    // Both results of the address lookup are tried after the close: no address, which would
    // otherwise raise an alert, and an address, which would otherwise be shown.
    dialog->visibleWebAddress(std::nullopt);
    dialog->visibleWebAddress("http://127.0.0.1:1/");
    EXPECT_EQ(ends->heard, std::vector<std::string>{"closed"});
    EXPECT_TRUE(DialogRig::messages().empty());
    EXPECT_FALSE(dialog->webExport());
    // The last strong pointer of the test; if the weak one did not expire here, the closed dialog
    // would still be holding itself.
    dialog.reset();
    EXPECT_TRUE(weak.expired());
}
