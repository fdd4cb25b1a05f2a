/*
 * Starts real HTTP servers on loopback and talks to them over sockets, mostly from one thread. A
 * test writes files into a published folder, hands the path to a server, sends raw request text
 * through a client and checks status, head and body. The server moves forward only while the
 * fixture's run loop is pumped, which the client does while it waits, and time passes only when
 * the test advances its clock. Later tests put WebExport on top, with the fixture itself as the
 * delegate that hears the address. The text helpers are checked on their own, without a server.
 */
#include "sharing/webexport/WebExport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/files/TestHome.h"
#include "platform/runloop/RunLoop.h"
#include "support/LoopbackClient.h"
#include "sharing/webexport/FennHttpServer.h"
#include "sharing/webexport/HttpText.h"

namespace fs = std::filesystem;
using namespace sharing::webexport;
using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

platform::net::LanAddress Loopback() { return {"lo", 0x7F000001, 0xFF000000u}; }

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// the function returns. An existing file is replaced.
void WriteFile(fs::path const& p, std::string const& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

void SetMTime(fs::path const& p, std::time_t when) {
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
}

using Client = orbel::test::LoopbackClient;

// The head keeps its closing blank line, so head and body put together give back the raw reply.
// The status line is in the head as well.
struct Reply {
    std::string status;  // the first line
    std::string head;
    std::string body;
};

// Text without a blank line counts as all head with an empty body, and an empty reply gives three
// empty strings. Comparing the status with an expected line then fails plainly instead of
// throwing.
Reply Split(std::string const& raw) {
    Reply r;
    auto const end = raw.find("\r\n\r\n");
    r.head = raw.substr(0, end == std::string::npos ? raw.size() : end + 4);
    r.body = end == std::string::npos ? "" : raw.substr(end + 4);
    r.status = raw.substr(0, raw.find("\r\n"));
    return r;
}

class DownloadServer : public testing::Test, public WebExportDelegate {
protected:
    // The environment variable is set before DesktopFolders() is called, so the resources path is
    // looked up with the override already in place.
    void SetUp() override {
        ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
        folder_ = home_.path() / "published";
        fs::create_directories(folder_);
        resources_ = platform::files::DesktopFolders().resources;
    }
    void TearDown() override { ::unsetenv("ORBELDJ_RESOURCES"); }

    // The counter tells "never called" from "called with no address", which the optional alone
    // could not.
    void visibleWebAddress(std::optional<std::string> const& address) override {
        ++addresses_;
        address_ = address;
    }

    // A server on loopback, any free port, publishing path.
    std::unique_ptr<FennHttpServer> Serve(std::string const& path) {
        // Address, port and path are all set before start(). Port 0 lets the system choose, so
        // callers read the real one from boundPort(). The check is an EXPECT because ASSERT needs
        // a function that returns void; after a failed start the server is still returned. The
        // caller owns it and must keep it alive while it sends requests.
        auto server = std::make_unique<FennHttpServer>();
        server->setBindAddress(Loopback());
        server->setPort(0);
        server->setUserInfo(path);
        ServerError error;
        EXPECT_TRUE(server->start(&error)) << error.code;
        return server;
    }

    // One connection carries one request. Receiving pumps the loop until the reply is in, and the
    // server must then have closed the connection by itself, which every caller of this helper
    // checks along the way.
    Reply Get(FennHttpServer& server, std::string const& request) {
        Client c(server.boundPort());
        EXPECT_TRUE(c.connected());
        c.send(loop_, request);
        Reply r = Split(c.receiveAll(loop_));
        EXPECT_TRUE(c.closed()) << request;
        return r;
    }

    // Members are destroyed in reverse order, so the home folder outlives the loop and the clock.
    // The clock stands before the loop because the loop is built from it.
    orbel::test::TestHome home_;
    std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>();
    RunLoop loop_{clock_};
    fs::path folder_;
    fs::path resources_;
    int addresses_ = 0;
    std::optional<std::string> address_;
};

// Only the .m4a file is published here. The neighbours in the same folder exist, so a 404 for
// take.wav shows that a single published file does not open up its folder.
TEST_F(DownloadServer, RequestsAndReplies) {
    fs::path const song = folder_ / "My Mix.m4a";
    WriteFile(song, std::string(1048576, 'x'));
    WriteFile(folder_ / "Upper.WAV", "RIFF");
    WriteFile(folder_ / "take.wav", "RIFFwav");
    WriteFile(folder_ / "empty.wav", "");
    auto server = Serve(song.string());
    auto const encoded = EncodePercentPath(song.string());
    // Without this the path might hold no escaped character, and the encoded request below would
    // not test decoding at all.
    ASSERT_NE(encoded.find("%20"), std::string::npos);

    struct Case {
        std::string request;
        std::string status;
        // Looked for in head and body together. An empty string is found in any text, so such a
        // case checks the status alone.
        std::string contains;
    };
    // Paths such as / and /any/thing/ get the page, while a path to an unpublished file gets the
    // 404 text. The size on the single-file page is divided by 1024000: 1048576 / 1024000 = 1.024,
    // shown as 1.02 MB. The .m4a extension yields an empty content type, yet the header line is
    // still sent.
    std::vector<Case> const cases = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "My Mix.m4a"},
        {"GET /any/thing/ HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "1.02 MB"},
        {"POST / HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "Allow: GET"},
        {"GET /\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"GET " + encoded + " HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "Content-Type: \r\n"},
        {"GET " + (folder_ / "take.wav").string() + " HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found",
         "<html>File not available or wrong command</html>"},
        {"GET " + EncodePercentPath((resources_ / "header.gif").string()) + " HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-Type: image/gif\r\n"},
        {"GET " + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large", ""},
    };
    for (auto const& c : cases) {
        Reply const r = Get(*server, c.request);
        // Cutting the request to 60 characters keeps the 9000-byte case out of the failure
        // message.
        EXPECT_EQ(r.status, c.status) << c.request.substr(0, 60);
        EXPECT_NE((r.head + r.body).find(c.contains), std::string::npos) << c.request.substr(0, 60);
    }
    // The whole head is compared as one string, so the order of the fields and the fixed Expires
    // value are pinned too. A new or moved header has to be entered here.
    Reply const file = Get(*server, "GET " + encoded + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(file.head,
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: \r\nPragma: no-cache\r\nContent-Length: "
              "1048576\r\nExpires: Tue, 13 Mar 1972 09:30:00 GMT\r\n\r\n");
    EXPECT_EQ(file.body, std::string(1048576, 'x'));

    // Content types by extension, case-sensitively; an empty file.
    for (auto [name, type] :
         {std::pair{"Upper.WAV", ""}, std::pair{"take.wav", "audio/x-wav"}, std::pair{"empty.wav", "audio/x-wav"}}) {
        // Each name is published by a server of its own, since a server given one file serves no
        // other.
        auto one = Serve((folder_ / name).string());
        Reply const r = Get(*one, "GET " + EncodePercentPath((folder_ / name).string()) + " HTTP/1.1\r\n\r\n");
        EXPECT_NE(r.head.find(std::string("Content-Type: ") + type + "\r\n"), std::string::npos) << name;
        if (std::string(name) == "empty.wav") {
            // An empty file still gets a length header, and the connection still closes, so a
            // client does not wait for bytes that never come.
            EXPECT_NE(r.head.find("Content-Length: 0\r\n"), std::string::npos);
            EXPECT_EQ(r.body, "");
        }
    }
}

TEST_F(DownloadServer, FileGoesInPiecesOfAtMost100000Bytes) {
    fs::path const song = folder_ / "take.wav";
    // The pattern i * 7 repeats every 256 bytes and holds each byte value once per round. A piece
    // starting at 100000 begins 160 bytes into a round (100000 = 390 * 256 + 160), so pieces sent
    // in the wrong order would not match.
    std::string bytes(250000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    WriteFile(song, bytes);
    auto server = Serve(song.string());
    Reply const r = Get(*server, "GET " + song.string() + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(r.body, bytes);

    // Over a connection whose buffer takes every piece whole.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // 4 MiB is far more than one piece of 100000 bytes, so a write need not be split for lack of
    // room. The kernel treats the figure as a request and may cap it.
    int const big = 4 << 20;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    // One end goes to the session's streams and is not closed here; the test keeps the other end,
    // writes the request to it and closes it at the end.
    auto [input, output] = platform::net::StreamPairWithSocket(pair[0]);
    FennHttpServerSession session;
    session.initInputStreamOutputStreamSendFiles(input, output, song.string());
    std::string const request = "GET " + song.string() + " HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::send(pair[1], request.data(), request.size(), 0), long(request.size()));
    // The turns are bounded, so a session that never closes its streams fails the next check
    // instead of hanging. The 250000 bytes then show up as 100000 + 100000 + 50000.
    for (int i = 0; i < 50 && session.streamsOpened(); ++i)
        loop_.runDue();
    EXPECT_FALSE(session.streamsOpened());
    EXPECT_EQ(session.filePieces(), (std::vector<long>{100000, 100000, 50000}));
    ::close(pair[1]);
}

// The command-line client a user would try first.
TEST_F(DownloadServer, CurlFetchesThePageAndTheFile) {
    WriteFile(folder_ / "take one.wav", "RIFF1234");
    // A published folder is passed with a trailing slash, a single file without one.
    auto server = Serve(folder_.string() + "/");
    // std::system blocks until curl ends, so it runs on a second thread while this one pumps the
    // loop; the server's own code stays on the test's thread. With -f curl exits non-zero for an
    // HTTP error, so a zero result also means a good status.
    auto curl = [&](std::string const& path, fs::path const& out) {
        std::string const url = "http://127.0.0.1:" + std::to_string(server->boundPort()) + path;
        std::string const command = "curl -s -f --max-time 10 -o '" + out.string() + "' '" + url + "'";
        std::atomic<int> rc{-1};
        std::thread t([&] { rc = std::system(command.c_str()); });
        while (rc.load() == -1) {
            loop_.runDue();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        t.join();
        return rc.load();
    };
    EXPECT_EQ(curl("/", home_.path() / "page.html"), 0);
    std::ifstream page(home_.path() / "page.html");
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    std::string const html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("take one.wav"), std::string::npos);
    EXPECT_EQ(curl(EncodePercentPath((folder_ / "take one.wav").string()), home_.path() / "got.wav"), 0);
    std::ifstream got(home_.path() / "got.wav");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>()), "RIFF1234");
}

TEST_F(DownloadServer, FolderPageGroupsByDay) {
    // The files lie at 0, 23 and 25 hours from this base. The gap from b to c is 23 hours and they
    // share a table, while c and a are only 2 hours apart and do not, so the gap to the previous
    // file is not what divides the tables.
    std::time_t const base = 1326000000;  // January 2012
    WriteFile(folder_ / "a.wav", std::string(1048576, 'a'));
    WriteFile(folder_ / "b.wav", "b");
    WriteFile(folder_ / "c.wav", "c");
    WriteFile(folder_ / ".hidden.wav", "h");
    WriteFile(folder_ / "Café ünïcode.wav", "u");
    SetMTime(folder_ / "a.wav", base + 25 * 3600);
    SetMTime(folder_ / "b.wav", base);
    SetMTime(folder_ / "c.wav", base + 23 * 3600);
    SetMTime(folder_ / "Café ünïcode.wav", base + 25 * 3600);
    auto server = Serve(folder_.string() + "/");
    Reply const r = Get(*server, "GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ(r.status, "HTTP/1.1 200 OK");
    // 16 is the length of the searched text. The rest of the head follows the number, and
    // std::stoul stops at the first character that is no digit.
    auto const length = r.head.substr(r.head.find("Content-Length: ") + 16);
    EXPECT_EQ(std::stoul(length), r.body.size());  // bytes, not characters
    EXPECT_EQ(r.body.find(".hidden"), std::string::npos);
    // Two tables, the older first: b and c (23 h apart), then Café and a
    // (rows in name order).
    auto const b = r.body.find(">b.wav<"), c = r.body.find(">c.wav<"), a = r.body.find(">a.wav<");
    auto const cafe = r.body.find("Café ünïcode.wav");
    // These checks come before the comparisons because npos is the largest value of its type: a
    // missing entry would pass as "later than" the others.
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(cafe, std::string::npos);
    EXPECT_LT(b, c);
    EXPECT_LT(c, cafe);
    // Names are ordered by byte value, where a capital C comes before a small a.
    EXPECT_LT(cafe, a);
    std::size_t tables = 0;
    // The tag is matched without its closing bracket, so tables with attributes count as well.
    for (auto at = r.body.find("<table"); at != std::string::npos; at = r.body.find("<table", at + 1))
        ++tables;
    EXPECT_EQ(tables, 2u);
    // The folder page divides by 1048576, so the same file size that reads 1.02 MB on the
    // single-file page reads 1.00 MB here.
    EXPECT_NE(r.body.find("1.00 MB"), std::string::npos);
    // Rows are numbered from 1 in each table.
    EXPECT_NE(r.body.find("<td class=\"n\">1</td><td>Caf"), std::string::npos);
    EXPECT_NE(r.body.find("<td class=\"n\">2</td><td>a.wav"), std::string::npos);
    EXPECT_NE(r.body.find("<td class=\"n\">1</td><td>b.wav"), std::string::npos);
}

TEST_F(DownloadServer, NothingOutsideWhatIsPublished) {
    fs::path const secret = home_.path() / "secret.txt";
    WriteFile(secret, "SECRET");
    WriteFile(folder_ / "ok.wav", "fine");
    // The link's own path lies inside the published folder and only its target lies outside, so
    // comparing path text alone would let it through.
    fs::create_symlink(secret, folder_ / "link.wav");
    // Opening a FIFO for reading normally waits for a writer. With the server on the test's
    // thread, such an open would stall the whole test.
    ASSERT_EQ(::mkfifo((folder_ / "pipe.wav").c_str(), 0600), 0);
    auto server = Serve(folder_.string() + "/");
    std::string const f = folder_.string();
    // The twice-encoded case decodes once to the literal text %2e, which names no file. The
    // backslash case does not climb either, since a backslash is an ordinary character in a POSIX
    // file name.
    std::vector<std::string> const targets = {
        secret.string(),
        f + "/../secret.txt",
        f + "/%2e%2e%2fsecret.txt",
        f + "/%252e%252e%252fsecret.txt",
        f + "/ok.wav%00",
        f + "\\..\\secret.txt",
        f + "/link.wav",
        f + "/pipe.wav",
        f + "/.",
        "/etc/passwd",
    };
    for (auto const& t : targets) {
        Reply const r = Get(*server, "GET " + t + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(r.status, "HTTP/1.1 404 Not Found") << t;
        EXPECT_EQ(r.body.find("SECRET"), std::string::npos) << t;
    }
    // The listing has to agree with what is served: entries that answer 404 are not offered on the
    // page.
    Reply const page = Get(*server, "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(page.body.find("link.wav"), std::string::npos);
    EXPECT_EQ(page.body.find("pipe.wav"), std::string::npos);
    // A real file still arrives after all the refusals, so the 404s do not come from a server that
    // has stopped serving.
    EXPECT_EQ(Get(*server, "GET " + f + "/ok.wav HTTP/1.1\r\n\r\n").body, "fine");
}

TEST_F(DownloadServer, RequestsOverSeveralReadsAndClientsThatLeave) {
    WriteFile(folder_ / "a.wav", "abc");
    auto server = Serve((folder_ / "a.wav").string());
    {
        Client c(server->boundPort());
        c.send(loop_, "GET " + (folder_ / "a.wav").string());
        // The turns between the sends let the server read each fragment alone. The first stops
        // inside the request line, the second ends that line and the third brings the blank line
        // that completes the head.
        for (int i = 0; i < 20; ++i)
            loop_.runDue();
        c.send(loop_, " HTTP/1.1\r\n");
        for (int i = 0; i < 20; ++i)
            loop_.runDue();
        c.send(loop_, "\r\n");
        EXPECT_EQ(Split(c.receiveAll(loop_)).body, "abc");
    }
    {
        // Five bytes, then the client goes: nothing is sent and the session is freed.
        Client c(server->boundPort());
        c.send(loop_, "GET /");
        // Only the sending side is closed, so the client can still see whether the server answers.
        c.shutdownWrite();
        EXPECT_EQ(c.receiveAll(loop_), "");
        EXPECT_TRUE(c.closed());
        // The clock moves by nothing, so the session is gone because the client left and not
        // because its idle time ran out.
        clock_->advance(0);
        EXPECT_EQ(server->openSessions(), 0u);
    }
}

TEST_F(DownloadServer, SessionsAreBoundedAndTimeOut) {
    WriteFile(folder_ / "a.wav", "abc");
    auto server = Serve((folder_ / "a.wav").string());
    std::vector<std::unique_ptr<Client>> idle;
    // Each client gets a few loop turns to be accepted before the next one connects, so that the
    // count below is exact.
    for (std::size_t i = 0; i < FennHttpServer::kMaxSessions; ++i) {
        idle.push_back(std::make_unique<Client>(server->boundPort()));
        for (int k = 0; k < 10; ++k)
            loop_.runDue();
    }
    EXPECT_EQ(server->openSessions(), FennHttpServer::kMaxSessions);
    Client ninth(server->boundPort());
    // One client too many is told so with a reply, not just dropped.
    EXPECT_EQ(Split(ninth.receiveAll(loop_)).status, "HTTP/1.1 503 Service Unavailable");
    // A tenth of a second past the limit is enough, and no real waiting is needed. The idle
    // clients never sent a request, so they are closed without a reply.
    clock_->advance(FennHttpServerSession::kIdleSeconds + 0.1);
    EXPECT_EQ(server->openSessions(), 0u);
    EXPECT_TRUE(idle.front()->receiveAll(loop_, 1.0).empty());
    EXPECT_TRUE(idle.front()->closed());
    // A fresh client is served again.
    EXPECT_EQ(Get(*server, "GET " + (folder_ / "a.wav").string() + " HTTP/1.1\r\n\r\n").body, "abc");
}

TEST_F(DownloadServer, PortTakenAndNoAddress) {
    WriteFile(folder_ / "a.wav", "abc");
    // This server must stay alive for the whole test, since it holds the port the next one asks
    // for.
    auto holder = Serve((folder_ / "a.wav").string());
    FennHttpServer taken;
    taken.setBindAddress(Loopback());
    taken.setPort(holder->boundPort());
    ServerError error;
    EXPECT_FALSE(taken.start(&error));
    EXPECT_EQ(error.domain, "TCPServerErrorDomain");
    EXPECT_EQ(error.code, 1);
    EXPECT_FALSE(taken.isRunning());

    // No address to show: nothing is started and the address is none.
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("nosuchif0")),
                                                                   "networkInterface");
    // WebExport is given no bind address; it depends on the interface named in the user defaults,
    // which here does not exist.
    WebExport web;
    web.setDelegate(this);
    web.setPort(0);
    EXPECT_FALSE(web.startPublishPath((folder_ / "a.wav").string()));
    EXPECT_FALSE(web.publishingUrl());
    EXPECT_FALSE(FennHttpServer::getWiFiIPAddress());
    // One second is past the half second after which an address would be reported, so the zero
    // count shows that no report was pending.
    clock_->advance(1.0);
    EXPECT_EQ(addresses_, 0);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("networkInterface");
}

TEST_F(DownloadServer, WebExportShowsItsAddressHalfASecondAfterStart) {
    WriteFile(folder_ / "a.wav", "abc");
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("lo")),
                                                                   "networkInterface");
    WebExport web;
    web.setDelegate(this);
    web.setPort(0);
    ASSERT_TRUE(web.startPublishPath((folder_ / "a.wav").string()));
    // 0.4 s is just short of the delay and 0.4 + 0.2 = 0.6 s just past it.
    clock_->advance(0.4);
    EXPECT_EQ(addresses_, 0);
    clock_->advance(0.2);
    ASSERT_EQ(addresses_, 1);
    ASSERT_TRUE(address_);
    EXPECT_EQ(*address_, "http://127.0.0.1:" + std::to_string(web.httpServer()->boundPort()) + "/");

    // A second export on the port the first holds fails and never reports.
    WebExport second;
    second.setDelegate(this);
    second.setPort(web.httpServer()->boundPort());
    EXPECT_FALSE(second.startPublishPath((folder_ / "a.wav").string()));
    // The wait covers the second export's delay too, so the count would have risen to 2 had the
    // failed start left a report behind.
    clock_->advance(1.0);
    EXPECT_EQ(addresses_, 1);
    web.stop();
    EXPECT_FALSE(web.publishingUrl());
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("networkInterface");
}

TEST(DownloadText, SizesDatesAndTemplates) {
    EXPECT_EQ(MegabytesText(1048576, 1024000.0f), "1.02 MB");
    EXPECT_EQ(MegabytesText(1048576, 1048576.0f), "1.00 MB");
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // before the locale is changed.
    char const* old = std::setlocale(LC_ALL, nullptr);
    std::string const saved = old ? old : "C";
    // German writes a decimal comma and other month names, yet the texts must keep the point and
    // the English month. Where this locale is not installed the call changes nothing and the
    // checks still hold.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(MediumDate(1325764800), "Jan 5, 2012");  // 2012-01-05 12:00 UTC
    EXPECT_EQ(MegabytesText(1536000, 1024000.0f), "1.50 MB");
    std::setlocale(LC_ALL, saved.c_str());
    // Both %@ and %d take the next argument in order. A lone % stays as it is, an inserted "%@" is
    // not filled again, and the fourth placeholder, for which no argument is left, becomes empty.
    EXPECT_EQ(FillTemplate("<a href=\"%@\">%d %@ 100%</a>%@", {"x", "1", "%@<"}), "<a href=\"x\">1 %@< 100%</a>");
    EXPECT_EQ(EscapeHtml("<a href='x'>&\""), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;");
    // A plus sign stays a plus: this decodes paths, not form fields.
    EXPECT_EQ(*DecodePercent("/a%20b+c%C3%A9"), "/a b+cé");
    // Decoding gives no value at all, rather than a partial one, for a cut-off escape, for digits
    // that are not hexadecimal, for a NUL and for bytes that are not valid UTF-8.
    EXPECT_FALSE(DecodePercent("/a%2"));
    EXPECT_FALSE(DecodePercent("/a%zz"));
    EXPECT_FALSE(DecodePercent("/a%00"));
    EXPECT_FALSE(DecodePercent("/a%ff"));
}

TEST_F(DownloadServer, ServiceTypeSetPublishesAndServesWithoutADaemon) {
    WriteFile(folder_ / "a.wav", "abc");
    FennHttpServer server;
    server.setBindAddress(Loopback());
    server.setPort(0);
    // Setting a type before start() is what makes the server create a publisher. stop() drops it
    // again, and a server without a type never has one.
    server.setType("_http._tcp.");
    server.setUserInfo((folder_ / "a.wav").string());
    ASSERT_TRUE(server.start());
    ASSERT_NE(server.publisher(), nullptr);
    EXPECT_EQ(Get(server, "GET " + (folder_ / "a.wav").string() + " HTTP/1.1\r\n\r\n").body, "abc");
    server.stop();
    EXPECT_EQ(server.publisher(), nullptr);
    FennHttpServer plain;
    plain.setBindAddress(Loopback());
    plain.setPort(0);
    ASSERT_TRUE(plain.start());
    EXPECT_EQ(plain.publisher(), nullptr);
}

}  // namespace
