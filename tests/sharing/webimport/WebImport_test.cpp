/*
 * Runs the upload server end to end and judges each case from outside. Most tests open the
 * fixture's server, post a form or a raw request and compare three things: the order of the
 * delegate's events, the contents of the songs folder and the reply. Requests are often sent in
 * parts with loop turns between them, to catch the server half way through an upload. Other tests
 * build a WebImport or a bare HTTP server of their own, for failed starts and shorter limits.
 */
#include "sharing/webimport/WebImport.h"

#include <gtest/gtest.h>

#include "platform/net/ServicePublisher.h"
#include "platform/notifications/NotificationCenter.h"
#include "sharing/webimport/MyHTTPConnection.h"
#include "support/TempFolder.h"
#include "UploadFixture.h"

using namespace orbel::test;
using namespace sharing::webimport;

namespace {

// The page is a head template, this form and a bottom template. Finding this exact text in a reply
// is how the tests recognise the upload page, so a change to the form has to be made here too.
std::string const kForm =
    "<form name=\"form1\" id=\"form1\" method=\"post\" action=\"/\" enctype=\"multipart/form-data\">"
    "<p><input type=\"file\" name=\"song\" id=\"song\" onChange=\"javascript: checkExt();\"></p><p>"
    "<input type=\"submit\" name=\"transfer\" id=\"transfer\" value=\"START TRANSFER\" "
    "onClick=\"javascript:showDiv('alertmessage2',false);\"></p></form>";

// Every file under root but those under skip, for "nothing else changed".
std::vector<std::string> FilesOutside(fs::path const& root, fs::path const& skip) {
    std::vector<std::string> files;
    for (auto const& e : fs::recursive_directory_iterator(root)) {
        auto const p = e.path().string();
        if (p.rfind(skip.string(), 0) == 0)
            continue;
        if (!e.is_directory())
            files.push_back(p);
    }
    // The walk has no fixed order, so the list is sorted; two snapshots can then be compared
    // directly.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST_F(UploadServer, CurlSendsAWavWholeWithTheNotificationsInOrder) {
    Open();
    fs::path const wav = home_.path() / "k.wav";
    std::string const bytes = SampleBytes(70000);
    WriteFile(wav, bytes);
    fs::path const page = home_.path() / "page.html";
    // The @ makes curl send the file's contents, with the last part of its path as the file name.
    // The -f option turns an HTTP error into a non-zero exit.
    std::string const command = "curl -s -f --max-time 20 -o '" + page.string() + "' -F song=@'" + wav.string() +
                                "' -F transfer=x " + Url() + "/";
    EXPECT_EQ(WhilePumping([&] { return std::system(command.c_str()); }), 0);
    fs::path const stored = Songs() / "k.wav";
    // "ends" comes before "successful", and the path reported is the final one in the songs
    // folder.
    EXPECT_EQ(events_, (std::vector<std::string>{"starts", "ends", "successful " + stored.string()}));
    EXPECT_EQ(ReadFile(stored), bytes);
    EXPECT_EQ(SongsList(), std::vector<std::string>{"k.wav"});  // no temporary file left
    // Progress is in per cent and stops at 99; that the upload is complete is told by the events
    // alone.
    for (float p : progress_) {
        EXPECT_GE(p, 0.f);
        EXPECT_LE(p, 99.f);
    }
    EXPECT_NE(ReadFile(page).find(kForm), std::string::npos);
    // No daemon on this machine, or one: either way the server served.
    ASSERT_NE(web_->httpServer()->publisher(), nullptr);
}

TEST_F(UploadServer, ClientNamesAreCutAndHostileOnesRefused) {
    Open();
    // The snapshot is taken after Open(), which itself copies page files into the web root.
    auto const before = FilesOutside(home_.path(), Songs());
    struct Case {
        std::string sent;
        std::string stored;  // empty: nothing stored
        bool error;          // told as an error (an empty name is not one)
    };
    // A name is first cut at its last slash or backslash, and what is left is then judged. "../"
    // leaves an empty name, which is treated like a form sent with no file chosen. "a\\.." leaves
    // "..", which is refused, and /etc/passwd leaves a name without an accepted extension.
    std::vector<Case> const cases = {
        {"C:\\x\\kick.wav", "kick.wav", false},
        {"a/b/kick.wav", "kick.wav", false},
        {"../../kick.WAV", "kick.WAV", false},
        {"", "", false},
        {"../", "", false},
        {"..", "", true},
        {"a\\..", "", true},
        {"/etc/passwd", "", true},
        {std::string("x\0.wav", 6), "", true},
        {std::string(296, 'n') + ".wav", "", true},
        {".hidden.wav", "", true},
        {"x.exe", "", true},
        {"bad\xc3(.wav", "", true},
    };
    for (auto const& c : cases) {
        events_.clear();
        std::string const reply = Post(c.sent, "DATA");
        // A refused name still gets a 200 and the form again, with the error shown in the page, so
        // the user can choose another file.
        EXPECT_EQ(Status(reply), "HTTP/1.1 200 OK") << c.sent;
        if (c.stored.empty()) {
            EXPECT_TRUE(SongsList().empty()) << c.sent;
            if (c.error) {
                ASSERT_EQ(events_.size(), 1u) << c.sent;
                EXPECT_EQ(events_[0].rfind("error ", 0), 0u);
                EXPECT_NE(reply.find("class=\"uploaderror\""), std::string::npos);
            } else {
                EXPECT_TRUE(events_.empty()) << c.sent;
            }
        } else {
            EXPECT_EQ(SongsList(), std::vector<std::string>{c.stored}) << c.sent;
            EXPECT_EQ(ReadFile(Songs() / c.stored), "DATA");
            // The stored file is removed so that the next case starts with an empty folder; a
            // refusal could not be told from a leftover otherwise.
            fs::remove(Songs() / c.stored);
        }
        EXPECT_NE(reply.find(kForm), std::string::npos) << c.sent;
    }
    EXPECT_EQ(FilesOutside(home_.path(), Songs()), before);

    // A part head of fewer than two lines: the not-found reply, nothing told.
    events_.clear();
    // The part's head holds the boundary line and then at once the blank line, so there is no
    // disposition line to take a name from.
    std::string const bare = "--" + kBoundary + "\r\n\r\nDATA\r\n--" + kBoundary + "--\r\n";
    RawClient c(Port());
    c.send(loop_, PostHead(bare.size()) + bare);
    EXPECT_EQ(Status(c.receive(loop_)), "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(SongsList().empty());
}

TEST_F(UploadServer, OnlyThePageFilesAreServed) {
    Open();
    WriteFile(home_.path() / "secret.txt", "SECRET");
    // A real upload is in place, so that a request for it has something to leak.
    Post("kick.wav", "UPLOADED");
    ASSERT_EQ(SongsList(), std::vector<std::string>{"kick.wav"});
    fs::path const root = web_->webRoot();
    // The link sits in the web root itself, under a name that is not one of the page files.
    fs::create_symlink(home_.path() / "secret.txt", root / "evil.html");

    std::string const gif = Get("/header.gif");
    EXPECT_EQ(Status(gif), "HTTP/1.1 200 OK");
    EXPECT_NE(gif.find("Content-Type: image/gif"), std::string::npos);
    EXPECT_EQ(Body(gif), ReadFile(fs::path(ORBEL_BUILD_RESOURCES_DIR) / "header.gif"));

    // A page file turned into a link is not followed either.
    fs::remove(root / "favicon.ico");
    fs::create_symlink(home_.path() / "secret.txt", root / "favicon.ico");
    // Unknown and forbidden paths alike get the upload page with a 200, so the status alone shows
    // nothing; the body must hold the form and neither of the two marker texts. Uploaded songs
    // cannot be fetched back through this server.
    for (std::string const path :
         {"/", "/nothing/here", "/songs/kick.wav", "/songs/", "/../secret.txt", "/%2e%2e/secret.txt",
          "/%2e%2e%2fsecret.txt", "/songs/../../secret.txt", "/evil.html", "/favicon.ico", "/header.gif/.."}) {
        std::string const reply = Get(path);
        EXPECT_EQ(Status(reply), "HTTP/1.1 200 OK") << path;
        EXPECT_NE(Body(reply).find(kForm), std::string::npos) << path;
        EXPECT_EQ(reply.find("SECRET"), std::string::npos) << path;
        EXPECT_EQ(reply.find("UPLOADED"), std::string::npos) << path;
    }
    // Methods other than GET, HEAD and POST are turned away.
    RawClient c(Port());
    // The path names a page file that exists, so it is the method that decides.
    c.send(loop_, "DELETE /header.gif HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(Status(c.receive(loop_)), "HTTP/1.1 405 Method Not Allowed");
}

TEST_F(UploadServer, HeadTemplateOfThePreferredLanguage) {
    // The resources are copied so that a German head can be added without touching the build
    // folder.
    TempFolder resources("resources");
    for (auto const& e : fs::directory_iterator(ORBEL_BUILD_RESOURCES_DIR))
        if (e.is_regular_file())
            fs::copy_file(e.path(), resources.path() / e.path().filename());
    WriteFile(resources.path() / "de_indexHead.html", "<html><!-- deutsch -->");
    ::setenv("ORBELDJ_RESOURCES", resources.path().c_str(), 1);
    // The server is opened after the variable points at the copy, replacing the value that SetUp
    // gave it.
    Open();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The language is changed while the server runs, and the next request already follows it. The
    // German head is not among the files Open() copies to the web root.
    defaults.setObjectForKey(platform::Value(platform::Value::Array{platform::Value("de")}), "AppleLanguages");
    std::string const de = Body(Get("/"));
    // Searching backwards from position 0 tests for a prefix: nothing may stand before the head,
    // or between the head and the form.
    EXPECT_EQ(de.rfind("<html><!-- deutsch -->" + kForm, 0), 0u);
    EXPECT_NE(de.find(ReadFile(resources.path() / "indexBottom.html")), std::string::npos);
    defaults.setObjectForKey(platform::Value(platform::Value::Array{platform::Value("fr")}), "AppleLanguages");
    std::string const fr = Body(Get("/"));
    // There is no French head, so the page falls back to the plain one.
    EXPECT_EQ(fr.rfind(ReadFile(resources.path() / "indexHead.html") + kForm, 0), 0u);
    // The form's handlers call these functions and name this element, so the head has to supply
    // them.
    for (char const* needed : {"function checkExt()", "function showDiv(", "alertmessage2"})
        EXPECT_NE(fr.find(needed), std::string::npos) << needed;
}

TEST_F(UploadServer, ProgressHalfWayAndANewImportFindsSongsEmpty) {
    Open();
    std::string const body = FormBody("half.wav", SampleBytes(200000));
    RawClient c(Port());
    // The first 1000 bytes cover the part's head and the start of the file, which is enough for
    // the upload to be announced.
    c.send(loop_, PostHead(body.size()) + body.substr(0, 1000));
    // Waits for a condition with a bound of 20000 rounds of at least 100 microseconds each, so at
    // least two seconds pass before it gives up. A condition that never holds fails the check
    // after it.
    auto pumpUntil = [&](auto done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            loop_.runDue();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    pumpUntil([&] { return !events_.empty(); });
    ASSERT_EQ(events_, std::vector<std::string>{"starts"});
    // With the 1000 bytes already sent, this brings the total to half the body, and the last
    // progress value must come to rest at 50.
    c.send(loop_, body.substr(1000, body.size() / 2 - 1000));
    pumpUntil([&] { return !progress_.empty() && progress_.back() == 50.f; });
    EXPECT_EQ(progress_.back(), 50.f);
    c.send(loop_, body.substr(body.size() / 2));
    EXPECT_EQ(Status(c.receive(loop_)), "HTTP/1.1 200 OK");
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[1], "ends");
    // Progress never goes back, whatever the sizes of the reads.
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
    EXPECT_LE(progress_.back(), 99.f);
    ASSERT_EQ(SongsList(), std::vector<std::string>{"half.wav"});

    web_.reset();
    // Constructing an import is enough to empty the songs folder; it is never started here. Files
    // of an earlier import must have been taken over before the next one is made.
    WebImport again;
    EXPECT_TRUE(fs::is_directory(fs::path(again.webRoot()) / "songs"));
    EXPECT_TRUE(fs::is_empty(fs::path(again.webRoot()) / "songs"));
}

TEST_F(UploadServer, AClientThatLeavesMidUploadLeavesNothing) {
    Open();
    std::string const body = FormBody("gone.wav", SampleBytes(100000));
    {
        RawClient c(Port());
        // Half of the declared length is sent. Leaving the block destroys the client and closes
        // its connection, which the server takes for the end of the upload.
        c.send(loop_, PostHead(body.size()) + body.substr(0, body.size() / 2));
        for (int i = 0; i < 20000 && events_.empty(); ++i) {
            loop_.runDue();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    for (int i = 0; i < 20000 && events_.size() < 3; ++i) {
        loop_.runDue();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // A failed upload also gets its "ends", and the error follows it. A delegate can therefore put
    // its progress display away in one place.
    EXPECT_EQ(events_, (std::vector<std::string>{"starts", "ends", "error The upload did not complete."}));
    // The part already received is deleted with it.
    EXPECT_TRUE(SongsList().empty());
}

TEST_F(UploadServer, OversizedBodiesAndTooManyConnections) {
    // The limit is set before the server is opened. The request below declares 5000 bytes against
    // these 1000.
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(1000, kUploadLimitKey);
    Open();
    {
        // Refused from the head alone: the client never has to send a byte.
        RawClient c(Port());
        // With this Expect header a client waits for leave before it sends the body. The refusal
        // comes in place of that leave.
        c.send(loop_,
               "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Type: multipart/form-data; boundary=" +
                   kBoundary + "\r\nContent-Length: 5000\r\n\r\n");
        // The first 12 characters are the version and the code, so the wording after the code is
        // left open.
        EXPECT_EQ(Status(c.receive(loop_)).substr(0, 12), "HTTP/1.1 413");
        EXPECT_EQ(events_, std::vector<std::string>{"error The file is too large to be received."});
        EXPECT_TRUE(SongsList().empty());
    }
    {
        // A body without a declared length cannot be checked first.
        RawClient c(Port());
        c.send(loop_, "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
        EXPECT_EQ(Status(c.receive(loop_)), "HTTP/1.1 411 Length Required");
    }
    {
        RawClient c(Port());
        // 9000 bytes in one header go past the default bound of 8192 for the whole head.
        c.send(loop_, "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n");
        EXPECT_EQ(Status(c.receive(loop_)), "HTTP/1.1 431 Request Header Fields Too Large");
    }
    events_.clear();
    // Four per peer, eight in all.
    std::vector<std::unique_ptr<RawClient>> held;
    // The second argument is the client's own address, which lets one machine play several peers:
    // 0x7F000002 is 127.0.0.2. The loop turns let the server accept or drop the connection before
    // the next one comes.
    auto connect = [&](std::uint32_t from) {
        held.push_back(std::make_unique<RawClient>(Port(), from));
        for (int i = 0; i < 50; ++i)
            loop_.runDue();
    };
    for (int i = 0; i < 4; ++i)
        connect(0x7F000002);
    // This is the fifth from one peer. It is closed without any reply, unlike the requests refused
    // above.
    connect(0x7F000002);
    EXPECT_TRUE(held.back()->receive(loop_, 2.0).empty());
    EXPECT_TRUE(held.back()->closed());
    // Only the four accepted clients stay, so four more from another address make exactly eight.
    held.pop_back();
    for (int i = 0; i < 4; ++i)
        connect(0x7F000003);
    EXPECT_EQ(web_->httpServer()->connectionCount(), 8u);
    // This peer has no connection yet, so it is the total that turns it away and not the limit per
    // peer.
    connect(0x7F000004);
    EXPECT_TRUE(held.back()->receive(loop_, 2.0).empty());
    EXPECT_TRUE(held.back()->closed());
    held.clear();
    // The server learns of the closed clients only through its loop, so it gets time to free their
    // places before the last request is sent.
    for (int i = 0; i < 200 && web_->httpServer()->connectionCount() > 0; ++i) {
        loop_.runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Status(Get("/")), "HTTP/1.1 200 OK");
}

TEST_F(UploadServer, StartsThatFail) {
    Open();
    WebImport taken;
    std::vector<std::string> mine;
    // A local struct cannot capture the test's variables, so the list is handed over by pointer.
    // One recorder serves both failing imports.
    struct Recorder : WebImportDelegate {
        std::vector<std::string>* events;
        void visibleWebAddress(std::string const& a) override { events->push_back("address " + a); }
        void transferredSuccessful(std::string const&) override {}
        void transferError(std::string const& m) override { events->push_back("error " + m); }
    } recorder;
    recorder.events = &mine;
    taken.setDelegate(&recorder);
    // The fixture's server already holds this port.
    taken.setPort(Port());
    EXPECT_FALSE(taken.start());
    // The error is told during start() itself, as the loop has not been pumped, and no server
    // object is left behind.
    EXPECT_EQ(mine, std::vector<std::string>{"error The server cannot listen on its address and port."});
    EXPECT_EQ(taken.httpServer(), nullptr);

    mine.clear();
    // With no such interface there is no address to serve on, so this start fails before the port
    // matters. TearDown removes the setting.
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("nosuchif0")),
                                                                   "networkInterface");
    WebImport nowhere;
    nowhere.setDelegate(&recorder);
    nowhere.setPort(0);
    EXPECT_FALSE(nowhere.start());
    EXPECT_EQ(mine, std::vector<std::string>{"error No network address to serve on."});
}

// The idle limit at one second, so the test does not wait thirty.
TEST_F(UploadServer, AnIdleUploadIsDropped) {
    // These defaults are pinned because the test of too many connections counts on 8 and 4, and
    // its large head on 8192.
    platform::net::HTTPServerLimits const defaults;
    EXPECT_EQ(defaults.connections, 8u);
    EXPECT_EQ(defaults.connectionsPerPeer, 4u);
    EXPECT_EQ(defaults.idleSeconds, 30u);
    EXPECT_EQ(defaults.headBytes, 8192u);

    // This import is never started. It provides the web root with its songs folder, while the bare
    // server below takes limits that a test can set.
    WebImport web;
    platform::net::HTTPServer server;
    // The server calls this to make its connection objects, so upload handling comes from
    // MyHTTPConnection and not from the server.
    server.setConnectionClass([] { return std::make_unique<MyHTTPConnection>(); });
    server.setDocumentRoot(web.webRoot());
    server.setPort(0);
    platform::net::HTTPServerLimits limits;
    limits.idleSeconds = 1;
    server.setLimits(limits);
    ASSERT_TRUE(server.start());
    std::vector<std::string> seen;
    auto& center = platform::notifications::NotificationCenter::defaultCenter();
    // With no WebImport in charge of this server the notifications are observed directly. The
    // observers write to a local list by reference, so they are removed before the test ends.
    auto const a = center.addObserver(kUploadStarted, [&](auto const& n) { seen.push_back(n.name); });
    auto const b = center.addObserver(kUploadFailed, [&](auto const& n) { seen.push_back(*n.object.string()); });
    std::string const body = FormBody("idle.wav", SampleBytes(50000));
    RawClient c(server.listeningPort());
    c.send(loop_, PostHead(body.size()) + body.substr(0, 20000));
    // The deadline is in real time, while each round moves the test clock by 0.05 s and really
    // sleeps for 5 ms. The loop thus ends even if the second notification never comes.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (seen.size() < 2 && std::chrono::steady_clock::now() < end) {
        clock_->advance(0.05);
        loop_.runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"UploadStarted", "The upload did not complete."}));
    EXPECT_TRUE(fs::is_empty(fs::path(web.webRoot()) / "songs"));
    // The dropped client gets no reply, only a closed connection.
    EXPECT_TRUE(c.receive(loop_, 1.0).empty());
    EXPECT_TRUE(c.closed());
    center.removeObserver(a);
    center.removeObserver(b);
}

// The dialog may close the server from a delegate call, which runs inside
// the server's own response step.
TEST_F(UploadServer, StoppingFromInsideADelegateCall) {
    struct Closer : WebImportDelegate {
        WebImport* web = nullptr;
        std::string path;
        void visibleWebAddress(std::string const&) override {}
        void transferredSuccessful(std::string const& p) override {
            path = p;
            // At this moment the server is still on the call stack, in the middle of answering.
            // stop() must therefore leave alive whatever the rest of that step still uses.
            web->stop();
        }
    } closer;
    Open();
    closer.web = web_.get();
    // The delegate is exchanged after Open(), which checks the address event on the fixture.
    web_->setDelegate(&closer);
    RawClient c(Port());
    std::string const body = FormBody("last.wav", "BYTES");
    c.send(loop_, PostHead(body.size()) + body);
    // What arrives is ignored, since the server may be gone before its reply is out. The turns
    // that follow run whatever the stop has put off.
    c.receive(loop_, 2.0);
    for (int i = 0; i < 10; ++i)
        loop_.runDue();
    EXPECT_EQ(closer.path, (Songs() / "last.wav").string());
    // Stopping keeps the finished upload: the file was in its final place before the delegate was
    // called.
    EXPECT_EQ(ReadFile(Songs() / "last.wav"), "BYTES");
    EXPECT_EQ(web_->httpServer(), nullptr);
}

TEST_F(UploadServer, PageFilesAreCopiedOnlyWhenTheirBytesDiffer) {
    fs::path const outside = home_.path() / "outside";
    fs::create_directories(outside);
    WriteFile(outside / "keep.wav", "KEEP");
    {
        // This block leaves the web root as an earlier run might: a linked songs folder, an
        // outdated head page and a current image.
        WebImport first;
        fs::path const root = first.webRoot();
        fs::remove_all(root / "songs");
        fs::create_directory_symlink(outside, root / "songs");  // a linked upload folder
        WriteFile(root / "indexHead.html", "stale");
        first.publicRootSyncResourceName("header.gif");
    }
    WebImport web;
    fs::path const root = web.webRoot();
    // The link went, never what it pointed at.
    EXPECT_FALSE(fs::is_symlink(root / "songs"));
    // Making the second import replaces the link with a real, empty folder.
    EXPECT_TRUE(fs::is_empty(root / "songs"));
    EXPECT_EQ(ReadFile(outside / "keep.wav"), "KEEP");
    // The time is read before the second copy call, so an image that was written again would show
    // a later one.
    auto const gifTime = fs::last_write_time(root / "header.gif");
    web.publicRootSyncResourceName("header.gif");
    web.publicRootSyncResourceName("indexHead.html");
    EXPECT_EQ(fs::last_write_time(root / "header.gif"), gifTime);  // same bytes: left alone
    EXPECT_EQ(ReadFile(root / "indexHead.html"), ReadFile(fs::path(ORBEL_BUILD_RESOURCES_DIR) / "indexHead.html"));
}

// Two browsers sending one name at once: each writes its own file, and the
// one that ends last is the file, whole.
TEST_F(UploadServer, TwoUploadsOfOneNameNeverMix) {
    Open();
    std::string const a = FormBody("same.wav", std::string(60000, 'A'));
    std::string const b = FormBody("same.wav", std::string(50000, 'B'));
    RawClient first(Port()), second(Port());
    // The first upload is left open with half its data while the second runs from start to end.
    // Different letters and lengths would show up any mixture.
    first.send(loop_, PostHead(a.size()) + a.substr(0, 30000));
    second.send(loop_, PostHead(b.size()) + b);
    EXPECT_EQ(Status(second.receive(loop_)), "HTTP/1.1 200 OK");
    EXPECT_EQ(ReadFile(Songs() / "same.wav"), std::string(50000, 'B'));
    first.send(loop_, a.substr(30000));
    // The first upload ends last and replaces the finished file as a whole. One entry in the
    // folder means that no working file is left of either.
    EXPECT_EQ(Status(first.receive(loop_)), "HTTP/1.1 200 OK");
    EXPECT_EQ(ReadFile(Songs() / "same.wav"), std::string(60000, 'A'));
    EXPECT_EQ(SongsList(), std::vector<std::string>{"same.wav"});
}

// A peer outside the bound address's subnet: here a local address of another
// interface connecting to loopback.
TEST_F(UploadServer, PeersOutsideTheSubnetAreTurnedAway) {
    Open();
    // The server is already bound to loopback. Only then is the setting removed, so that the
    // lookup below finds another interface and not "lo" again.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("networkInterface");
    auto const other = platform::net::LanAddress::current();
    if (!other)
        GTEST_SKIP() << "no interface besides loopback";
    RawClient c(Port(), other->address);
    // The connection itself succeeds, because the kernel completes it; the server closes it
    // afterwards without a word.
    ASSERT_TRUE(c.connected());
    EXPECT_TRUE(c.receive(loop_, 2.0).empty());
    EXPECT_TRUE(c.closed());
    // A peer on loopback is still served, so turning one away does not stop the server.
    EXPECT_EQ(Status(Get("/")), "HTTP/1.1 200 OK");
}
