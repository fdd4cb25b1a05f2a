/*
 * Runs connections against a local HTTPS server and checks which events reach the delegate, in
 * what order and on which thread. The network work happens away from the test thread; events wait
 * on the main run loop until PumpUntil or PumpFor runs it. EventLog records them, and a test reads
 * the log once it has ended. The cases cover success, the ways a request can fail, and silence
 * after a connection is cancelled or destroyed.
 */
#include "platform/net/UrlConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "support/LocalHttpsServer.h"
#include "support/PumpUntil.h"

namespace {

using platform::net::UrlConnection;
using platform::net::UrlConnectionDelegate;
using platform::net::UrlRequest;
using platform::runloop::RunLoop;

// Writes every event as a line, noting any that arrives off the loop's thread.
class EventLog : public UrlConnectionDelegate {
public:
    void connectionDidReceiveResponse(UrlConnection&, platform::net::UrlResponse const& r) override {
        add("response " + std::to_string(r.statusCode));
    }
    // Data is collected without an event line, because the number of pieces a body arrives in is
    // not fixed.
    void connectionDidReceiveData(UrlConnection&, std::vector<std::uint8_t> const& data) override {
        body.append(data.begin(), data.end());
    }
    void connectionDidFinishLoading(UrlConnection&) override { add("finished"); }
    void connectionDidFailWithError(UrlConnection&, std::string const& error) override {
        add("failed");
        lastError = error;
    }
    // Looks at the last event only, so it turns true with the final report and works as the
    // condition for pumping.
    bool ended() const { return !events.empty() && (events.back() == "finished" || events.back() == "failed"); }

    std::vector<std::string> events;
    std::string body;
    std::string lastError;
    bool offThread = false;

private:
    // The flag is never cleared, so a single event on the wrong thread is enough to fail a later
    // check.
    void add(std::string event) {
        if (!RunLoop::main().isCurrentThread())
            offThread = true;
        events.push_back(std::move(event));
    }
};

class UrlConnectionTest : public ::testing::Test {
protected:
    // The main loop is shared by the whole process, so it is reset before and after each test to
    // keep them apart.
    UrlConnectionTest() { RunLoop::main().reset(); }
    ~UrlConnectionTest() override { RunLoop::main().reset(); }

    // Names the test authority as the one to accept. Without it the local server's certificate is
    // refused, as a case below shows.
    UrlRequest requestFor(std::string url) {
        UrlRequest request;
        request.url = std::move(url);
        request.caFile = orbel::test::TestCertificates::shared().caFile;
        return request;
    }
};

TEST_F(UrlConnectionTest, FetchesOnItsThreadAndReportsOnTheLoop) {
    // Declared before the server, so it outlives the handler that writes to it from the server's
    // side.
    std::string cacheControl;
    orbel::test::LocalHttpsServer server([&](httplib::Request const& request, httplib::Response& response) {
        cacheControl = request.get_header_value("Cache-Control");
        response.status = 404;
        response.set_content("<p>missing</p>", "text/html");
    });
    EventLog log;
    UrlConnection connection(requestFor(server.url("/page?a=1")), &log);
    ASSERT_TRUE(orbel::test::PumpUntil([&] { return log.ended(); }));
    // An error status is still an answer: the connection finishes and delivers the body, and
    // judging the 404 is left to the delegate.
    EXPECT_EQ(log.events, (std::vector<std::string>{"response 404", "finished"}));
    EXPECT_EQ(log.body, "<p>missing</p>");
    EXPECT_FALSE(log.offThread);
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/page?a=1"});
    EXPECT_EQ(cacheControl, "no-cache");
}

TEST_F(UrlConnectionTest, FailuresAreReportedAsFailures) {
    // The size limit for a body, 1048576 bytes. A body of exactly this size must pass, and one
    // byte more must fail.
    constexpr std::size_t kCap = std::size_t{1} << 20;
    orbel::test::LocalHttpsServer server([&](httplib::Request const& request, httplib::Response& response) {
        if (request.path == "/stall") {
            server.stall();
        } else if (request.path == "/cap") {
            response.set_content(std::string(kCap, 'a'), "text/plain");
        } else if (request.path == "/over") {
            response.set_content(std::string(kCap + 1, 'a'), "text/plain");
        } else if (request.path == "/overchunked") {
            // No length given in advance: the bound holds as the bytes come.
            response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                std::string const piece(64 * 1024, 'b');
                // Offers 32 pieces of 64 KiB, which is 2 MiB or twice the limit. A failed write
                // means the client has stopped reading, and the handler then gives up.
                for (int i = 0; i < 32; ++i) {
                    if (!sink.write(piece.data(), piece.size()))
                        return false;
                }
                sink.done();
                return true;
            });
        } else {
            response.set_content("ok", "text/plain");
        }
    });
    orbel::test::RefusingPort refusing;
    std::string const refusedUrl = "https://" + refusing.host() + "/";

    struct Case {
        char const* name;
        std::string url;
        std::string caFile;
        double timeout;
        bool succeeds;
    };
    auto const& certs = orbel::test::TestCertificates::shared();
    // The failing cases differ from a working request in one respect each. Only the stalled one
    // has a short timeout, so the others cannot fail merely by being slow. An empty authority file
    // stands for the system's own list, which does not know the test certificates.
    for (Case const& c : {
             Case{"exactly at the bound", server.url("/cap"), certs.caFile, 15.0, true},
             Case{"refused", refusedUrl, certs.caFile, 15.0, false},
             Case{"stalled", server.url("/stall"), certs.caFile, 0.3, false},
             Case{"another authority", server.url("/"), certs.otherCaFile, 15.0, false},
             Case{"the system's authorities", server.url("/"), "", 15.0, false},
             Case{"one byte over the bound", server.url("/over"), certs.caFile, 15.0, false},
             Case{"over the bound unannounced", server.url("/overchunked"), certs.caFile, 15.0, false},
             Case{"plain http", "http://" + server.host() + "/", certs.caFile, 15.0, false},
         }) {
        SCOPED_TRACE(c.name);
        EventLog log;
        UrlRequest request = requestFor(c.url);
        request.caFile = c.caFile;
        request.timeoutSeconds = c.timeout;
        UrlConnection connection(request, &log);
        ASSERT_TRUE(orbel::test::PumpUntil([&] { return log.ended(); }));
        EXPECT_EQ(log.events.back(), c.succeeds ? "finished" : "failed") << log.lastError;
        if (c.succeeds)
            EXPECT_EQ(log.body.size(), kCap);
        else
            EXPECT_LE(log.body.size(), kCap);
        // Failures have to be reported on the loop's thread as well, not only successes.
        EXPECT_FALSE(log.offThread);
    }
}

TEST_F(UrlConnectionTest, NoEventArrivesAfterTheConnectionEnds) {
    orbel::test::LocalHttpsServer server([&](httplib::Request const& request, httplib::Response& response) {
        if (request.path == "/stall")
            server.stall();
        response.set_content("late", "text/plain");
    });
    // Shared by both connections and declared outside their blocks, so it is still there to catch
    // an event that arrives too late.
    EventLog log;
    {
        // Answered, its events queued on the loop but not yet run.
        UrlConnection answered(requestFor(server.url("/quick")), &log);
        // Waits without running the loop. A recorded target only shows that the request came in,
        // so the extra pause gives the reply time to arrive and its events time to queue up before
        // the connection is destroyed.
        while (server.targets().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    {
        // Still waiting for its reply: ending it does not wait for the timeout.
        auto const start = std::chrono::steady_clock::now();
        UrlConnection waiting(requestFor(server.url("/stall")), &log);
        // The first request is already on the list, so a second entry means that this one has
        // reached the server and is really waiting when it is cancelled.
        while (server.targets().size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        waiting.cancel();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // Runs whatever is still queued. Without this the log would be empty in any case and the
    // checks would prove nothing.
    orbel::test::PumpFor(0.2);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(log.body.empty());
}

}  // namespace
