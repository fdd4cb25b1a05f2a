// A libcurl client on its own thread while the main loop serves the upload.

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/simple-watch.h>
#include <curl/curl.h>

#include <cstring>

#include <gtest/gtest.h>

#include "UploadFixture.h"
#include "platform/net/ServicePublisher.h"

using namespace orbel::test;

namespace {

// The read position and the piece-size state of one upload. It borrows the bytes, so the string
// has to outlive the transfer. The fixed seed gives the same run of piece sizes each time.
struct Source {
    std::string const* bytes;
    std::size_t at = 0;
    std::uint32_t random = 12345;
    std::size_t calls = 0;
};

// Pieces of 1 byte to 32 KiB, many tiny ones first, so the part's head and
// its closing boundary arrive split in every way.
std::size_t ReadPiece(char* buffer, std::size_t size, std::size_t count, void* arg) {
    auto* s = static_cast<Source*>(arg);
    // Unsigned arithmetic wraps at 32 bits, which keeps the sequence well defined.
    s->random = s->random * 1664525u + 1013904223u;
    // The first 200 calls use the top four bits, giving 1 to 16 bytes. From the seed 12345 the
    // first step yields 87628868, whose top four bits are 0, so the first piece is a single byte.
    std::size_t want = s->calls++ < 200 ? 1 + (s->random >> 28) : 1 + (s->random >> 8) % 32768;
    // Neither libcurl's buffer nor the remaining bytes may be exceeded. Once all is sent this
    // becomes 0, which tells libcurl that the data has ended.
    want = std::min({want, size * count, s->bytes->size() - s->at});
    std::memcpy(buffer, s->bytes->data() + s->at, want);
    s->at += want;
    return want;
}

// Lets libcurl rewind the part if it must send it again. Only the position moves: the random state
// and call count run on, so a resend carries the same bytes in different pieces.
int SeekPiece(void* arg, curl_off_t offset, int origin) {
    auto* s = static_cast<Source*>(arg);
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    s->at = std::size_t(offset);
    return CURL_SEEKFUNC_OK;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

TEST_F(UploadServer, LibcurlSendsThreeMebibytesInPiecesOfAnySize) {
    Open();
    std::string const bytes = SampleBytes(3 << 20, 9);
    long status = 0;
    int const rc = WhilePumping([&] {
        CURL* curl = curl_easy_init();
        curl_mime* mime = curl_mime_init(curl);
        Source source{&bytes};
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, "song");
        curl_mime_filename(part, "big.wav");
        // The size is given up front because a callback part has no length libcurl could find out
        // itself. The source lives on this lambda's stack, so no free callback is passed and the
        // transfer must end before the lambda returns.
        curl_mime_data_cb(part, curl_off_t(bytes.size()), &ReadPiece, &SeekPiece, nullptr, &source);
        part = curl_mime_addpart(mime);
        curl_mime_name(part, "transfer");
        curl_mime_data(part, "START TRANSFER", CURL_ZERO_TERMINATED);
        std::string const url = Url() + "/";
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        CURLcode const code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        curl_mime_free(mime);
        return int(code);
    });
    EXPECT_EQ(rc, CURLE_OK);
    EXPECT_EQ(status, 200);
    fs::path const stored = Songs() / "big.wav";
    // Comparing the whole list also catches a repeated, extra or misordered event.
    EXPECT_EQ(events_, (std::vector<std::string>{"starts", "ends", "successful " + stored.string()}));
    // A plain comparison keeps a mismatch from printing megabytes of binary data, as EXPECT_EQ
    // would.
    EXPECT_TRUE(ReadFile(stored) == bytes);
    EXPECT_FALSE(progress_.empty());
    // Equal neighbours pass; only progress that falls back fails.
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
}

namespace {

struct Browse {
    std::string wanted;
    bool found = false;
    AvahiSimplePoll* poll = nullptr;
};

// Avahi also reports events that concern no single service, and those carry a null name, hence the
// check before comparing. Quitting the poll makes the next iteration return nonzero, which ends
// the browsing loop without waiting out its limit.
void BrowseEvent(AvahiServiceBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, char const* name,
                 char const*, char const*, AvahiLookupResultFlags, void* arg) {
    auto* b = static_cast<Browse*>(arg);
    if (event == AVAHI_BROWSER_NEW && name && b->wanted == name) {
        b->found = true;
        avahi_simple_poll_quit(b->poll);
    }
}

}  // namespace

// Only against a daemon the machine already runs: starting one here would
// announce on the real network, not on loopback.
TEST_F(UploadServer, PublishedServiceIsFoundByBrowsing) {
    Open();
    platform::net::ServicePublisher* publisher = web_->httpServer()->publisher();
    ASSERT_NE(publisher, nullptr);
    // Turns the loop by hand, up to 2000 times with a pause of at least 1 ms, and stops early on
    // success or a reported failure.
    for (int i = 0; i < 2000 && !publisher->isPublished() && publisher->failure().empty(); ++i) {
        loop_.runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!publisher->isPublished())
        GTEST_SKIP() << "no Avahi daemon reachable on the system bus (" << publisher->failure() << ")";
    Browse browse{publisher->publishedName()};
    WhilePumping([&] {
        browse.poll = avahi_simple_poll_new();
        int error = 0;
        AvahiClient* client = avahi_client_new(
            avahi_simple_poll_get(browse.poll), AvahiClientFlags(0), [](AvahiClient*, AvahiClientState, void*) {},
            nullptr, &error);
        if (client) {
            avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, "_http._tcp", nullptr,
                                      AvahiLookupFlags(0), &BrowseEvent, &browse);
            // Each pass waits at most 100 ms for activity, so about ten seconds go by when nothing
            // arrives. Nonzero means either a poll error or the quit requested by BrowseEvent.
            for (int i = 0; i < 100 && !browse.found; ++i)
                if (avahi_simple_poll_iterate(browse.poll, 100) != 0)
                    break;
            // Freeing the client also frees its browser, and it comes before the poll because the
            // client still uses it.
            avahi_client_free(client);
        }
        avahi_simple_poll_free(browse.poll);
        return 0;
    });
    EXPECT_TRUE(browse.found) << browse.wanted;
    // Serving goes on whatever the daemon does.
    EXPECT_EQ(Status(Get("/")), "HTTP/1.1 200 OK");
}
