/*
 * Exercises asynchronous and blocking HTTP requests against a real server that runs on a thread of
 * its own on the loopback interface. Time is real here: ask() sets both result actions, starts the
 * request and pumps the main run loop until Outcome has counted an answer. The server has one good
 * reply and several that must end as failures, being too large, not text, cut short or too slow.
 * The last test builds a form request and sends nothing.
 */
#include "foundation/utilities/NXHttpRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/runloop/RunLoop.h"
#include "support/PumpUntil.h"

using platform::runloop::RunLoop;

namespace {

// A plain HTTP server on a loopback port of its own.
class LocalServer {
public:
    LocalServer() {
        server_.Get("/hello",
                    [](const httplib::Request&, httplib::Response& r) { r.set_content("h\xc3\xa9llo", "text/plain"); });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            // One byte over the limit, the smallest reply that has to be refused.
            r.set_content(std::string(NXHttpRequest::kMaxReplyBytes + 1, 'a'), "text/plain");
        });
        server_.Get("/binary", [](const httplib::Request&, httplib::Response& r) {
            // The bytes FF and FE never occur in UTF-8, so this reply cannot pass as text, though
            // it can still be fetched as data.
            r.set_content(std::string("ok\xff\xfe", 4), "application/octet-stream");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            // Longer than the 0.3 second timeout set in one test, and shorter than the 1.8 seconds
            // another test waits for a late answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("late", "text/plain");
        });
        server_.Get("/cut", [](const httplib::Request&, httplib::Response& r) {
            // Announces 1000 bytes, sends four and gives up, so the connection ends before the
            // promised length is reached.
            r.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("part", 4);
                return false;
            });
        });
        // The port is bound before the thread starts, so url() can use the number as soon as the
        // constructor is done.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Returns only when the server is running, so that neither the first request nor stop()
        // can come ahead of the listening loop.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // stop() makes the listening call return; without it join() would wait for a thread that
        // does not end.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Counts instead of flags, so a second answer or a mix of success and failure shows up.
struct Outcome {
    int successes = 0, failures = 0;
    std::string text;
    void success(const std::string& reply) {
        ++successes;
        text = reply;
    }
    void failed() { ++failures; }
};

struct NXHttpRequestTest : ::testing::Test {
    NXHttpRequestTest() { RunLoop::main().reset(); }
    // The timeout is static and outlives the test, so it is put back here, even when an assertion
    // has ended the test early.
    ~NXHttpRequestTest() override { NXHttpRequest::setTimeoutForTesting(NXHttpRequest::kTimeoutSeconds); }
    LocalServer server;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    std::shared_ptr<NXHttpRequest> request = std::make_shared<NXHttpRequest>();

    // Asks and waits for the one answer, then a little longer for strays.
    void ask(const std::string& url) {
        request->requestSuccess().setTargetWithAction(outcome, &Outcome::success);
        request->requestFailed().setTargetWithAction(outcome, &Outcome::failed);
        request->asyncPostUrl(url);
        // A failed ASSERT leaves only ask(), not the test that called it; the checks after the
        // call still run.
        ASSERT_TRUE(orbel::test::PumpUntil([&] { return outcome->successes + outcome->failures > 0; }));
        orbel::test::PumpFor(0.05);
    }
    // A loopback port that was free a moment ago and has no listener.
    static int closedPort() {
        // Binding to port 0 lets the system choose a free port, getsockname reads the number back,
        // and closing the socket leaves nobody listening there.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }
};

}  // namespace

TEST_F(NXHttpRequestTest, ReplyTextReachesTheSuccessAction) {
    ask(server.url("/hello"));
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->failures, 0);
    EXPECT_EQ(outcome->text, "h\xc3\xa9llo");
}

TEST_F(NXHttpRequestTest, EveryBadReplyIsOneFailureAndNothingElse) {
    const std::string urls[] = {
        server.url("/big"),     server.url("/binary"),
        server.url("/cut"),     "http://127.0.0.1:" + std::to_string(closedPort()) + "/hello",
        "file:///etc/hostname", "ftp://127.0.0.1/x",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        // A new Outcome starts the counts at zero for each address. The request object stays the
        // same, and ask() points its actions to the new Outcome.
        outcome = std::make_shared<Outcome>();
        ask(url);
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->successes, 0);
    }
}

TEST_F(NXHttpRequestTest, SlowReplyTimesOut) {
    NXHttpRequest::setTimeoutForTesting(0.3);
    ask(server.url("/slow"));
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->successes, 0);
}

TEST_F(NXHttpRequestTest, NewRequestLetsTheOldOneGo) {
    // Both requests report to the same Outcome, so an answer from the abandoned one would count as
    // a second success or replace the text with "late".
    request->requestSuccess().setTargetWithAction(outcome, &Outcome::success);
    request->asyncPostUrl(server.url("/slow"));
    ask(server.url("/hello"));
    // The slow reply takes 1.5 seconds, so by the end of this wait it would have arrived.
    orbel::test::PumpFor(1.8);
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->text, "h\xc3\xa9llo");
}

TEST_F(NXHttpRequestTest, SynchronousRequests) {
    EXPECT_EQ(NXHttpRequest::syncPostHost(server.url("/hello")), "h\xc3\xa9llo");
    // The data call returns the four bytes as they came; the text call refuses the same reply
    // because it is not valid UTF-8.
    auto data = NXHttpRequest::dataFromSyncPostHost(server.url("/binary"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 4u);
    EXPECT_EQ(NXHttpRequest::syncPostHost(server.url("/binary")), std::nullopt);
    EXPECT_EQ(NXHttpRequest::syncPostHost(server.url("/big")), std::nullopt);
    EXPECT_EQ(NXHttpRequest::syncPostHost("file:///etc/hostname"), std::nullopt);
}

TEST(NXHttpHostRequest, FormPostIsMadeNotSent) {
    auto r = NXHttpRequest::createHostRequestWithCommandPostBody("example.org", "/cmd.php", "a=1&b=é");
    EXPECT_EQ(r.url, "http://example.org:80/cmd.php");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.cachePolicy, 4);
    EXPECT_DOUBLE_EQ(r.timeoutSeconds, 15.0);
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0],
              std::make_pair(std::string("Content-type"), std::string("application/x-www-form-urlencoded")));
    // The body is taken over byte for byte: the é stays as its UTF-8 bytes and is not
    // percent-encoded.
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "a=1&b=é");
}
