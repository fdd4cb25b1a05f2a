/*
 * Supplies the text builders, the clients and the recording delegate that the upload tests share.
 * FormBody and PostHead make the two halves of a request, which a test may send whole or in
 * pieces. A test calls Open() before it uses Port(), Songs(), Post() or Get(), because web_ is
 * null until then. What the server does becomes visible in events_ and progress_, in the songs
 * folder and in the reply. All of it happens on the test's thread whenever loop_ is pumped.
 */
#pragma once
// A running upload server on loopback (any free port) in a fresh home, the
// run loop it lives on, the events its delegate got, and clients that pump
// that loop while they wait.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/files/TestHome.h"
#include "platform/runloop/RunLoop.h"
#include "support/LoopbackClient.h"
#include "sharing/webimport/WebImport.h"

namespace orbel::test {

namespace fs = std::filesystem;

// A file that is missing gives an empty string, just as an empty file does, so a test that needs
// to tell them apart has to look at the folder too.
inline std::string ReadFile(fs::path const& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(fs::path const& p, std::string const& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Bytes of a small file that hold CR LF, "--" and NUL, as a WAV may.
inline std::string SampleBytes(std::size_t size, unsigned seed = 1) {
    std::string s = "RIFF";
    // The same seed gives the same bytes on each run, since unsigned arithmetic wraps in a defined
    // way.
    std::uint32_t x = seed;
    while (s.size() < size) {
        // Bits 8 and 9 of x pick what is added: 0 gives CR, 1 LF, 2 a dash and 3 the top byte of
        // x. Three in four bytes are thus characters that also begin a boundary marker.
        x = x * 1664525u + 1013904223u;
        char const c = char(x >> 24);
        s += (x & 0x300) == 0 ? '\r' : (x & 0x300) == 0x100 ? '\n' : (x & 0x300) == 0x200 ? '-' : c;
    }
    // This matters only for sizes below 4, where it shortens the "RIFF" start: size 2 gives "RI".
    s.resize(size);
    return s;
}

// This is the value as the header names it. In the body two more dashes go in front of it, and the
// closing marker has two behind it as well.
inline std::string const kBoundary = "----OrbelFormBoundary7MA4YWxkTrZu0gW";

// The body the upload form posts: the file part, the button's part and the
// closing boundary.
inline std::string FormBody(std::string const& filename, std::string const& bytes) {
    // The file name goes in exactly as given, without escaping, so tests can send backslashes,
    // path parts and NUL bytes.
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"song\"; filename=\"" + filename +
           "\"\r\nContent-Type: audio/wav\r\n\r\n" + bytes + "\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"transfer\"\r\n\r\nSTART TRANSFER\r\n--" + kBoundary + "--\r\n";
}

// The length is that of the whole body, even when the test then sends only part of it; that is how
// an unfinished upload is staged.
inline std::string PostHead(std::size_t length) {
    return "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

using RawClient = LoopbackClient;

class UploadServer : public testing::Test, public sharing::webimport::WebImportDelegate {
protected:
    void SetUp() override {
        ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
        platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("lo")),
                                                                       "networkInterface");
    }
    void TearDown() override {
        // The server goes first, while the fixture it calls as its delegate and the settings are
        // still in place. The keys are removed for all tests alike, so a test that sets one of
        // them need not clean up.
        web_.reset();
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        for (char const* key : {"networkInterface", "AppleLanguages", "webImportUploadLimit"})
            defaults.removeObjectForKey(key);
        ::unsetenv("ORBELDJ_RESOURCES");
    }

    // Progress values are kept apart from the other events because their number depends on how the
    // data arrives. events_ can therefore be compared exactly.
    void visibleWebAddress(std::string const& address) override { events_.push_back("address " + address); }
    void transferredSuccessful(std::string const& path) override { events_.push_back("successful " + path); }
    void transferStarts() override { events_.push_back("starts"); }
    void transferProgress(float p) override { progress_.push_back(p); }
    void transferEnds() override { events_.push_back("ends"); }
    void transferError(std::string const& message) override { events_.push_back("error " + message); }

    // The dialog's opening steps: the folders, the five copies, the start.
    void Open() {
        web_ = std::make_unique<sharing::webimport::WebImport>();
        for (char const* name : {"indexBottom.html", "indexHead.html", "header.gif", "loader.gif", "favicon.ico"})
            web_->publicRootSyncResourceName(name);
        // The delegate is set before start() because start() reports the address before it
        // returns, without a turn of the loop. That one event is checked and cleared, so a test
        // sees only what it causes itself. A failed ASSERT here leaves Open() but not the test
        // that called it.
        web_->setDelegate(this);
        web_->setPort(0);
        ASSERT_TRUE(web_->start());
        ASSERT_EQ(events_.size(), 1u);
        ASSERT_EQ(events_[0].rfind("address http://127.0.0.1:", 0), 0u) << events_[0];
        events_.clear();
    }
    std::uint16_t Port() const { return web_->httpServer()->listeningPort(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port()); }
    fs::path Songs() const { return fs::path(web_->webRoot()) / "songs"; }
    std::vector<std::string> SongsList() const {
        std::vector<std::string> names;
        for (auto const& e : fs::directory_iterator(Songs()))
            names.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs fn on a thread while the loop is pumped here.
    int WhilePumping(std::function<int()> fn) {
        std::atomic<int> rc{-1};
        // A flag of its own marks the end, since fn may return any number, -1 included.
        std::atomic<bool> done{false};
        std::thread t([&] {
            rc = fn();
            done = true;
        });
        while (!done.load()) {
            loop_.runDue();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        t.join();
        // One more turn handles what became due while the thread was ending.
        loop_.runDue();
        return rc.load();
    }

    // A form post through a raw socket; returns the reply.
    std::string Post(std::string const& filename, std::string const& bytes) {
        RawClient c(Port());
        EXPECT_TRUE(c.connected());
        std::string const body = FormBody(filename, bytes);
        c.send(loop_, PostHead(body.size()) + body);
        return c.receive(loop_);
    }
    std::string Get(std::string const& path) {
        RawClient c(Port());
        c.send(loop_, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        return c.receive(loop_);
    }

    TestHome home_;
    std::shared_ptr<platform::runloop::TestClock> clock_ = std::make_shared<platform::runloop::TestClock>();
    platform::runloop::RunLoop loop_{clock_};
    std::unique_ptr<sharing::webimport::WebImport> web_;
    std::vector<std::string> events_;
    std::vector<float> progress_;
};

inline std::string Body(std::string const& reply) {
    auto const at = reply.find("\r\n\r\n");
    return at == std::string::npos ? "" : reply.substr(at + 4);
}
inline std::string Status(std::string const& reply) { return reply.substr(0, reply.find("\r\n")); }

}  // namespace orbel::test
