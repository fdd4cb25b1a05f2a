// A libcurl client on its own thread while the main loop serves the upload.

#include <curl/curl.h>

#include <cstring>

#include <gtest/gtest.h>

#include "UploadFixture.h"

using namespace orbel::test;

namespace {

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
    s->random = s->random * 1664525u + 1013904223u;
    std::size_t want = s->calls++ < 200 ? 1 + (s->random >> 28) : 1 + (s->random >> 8) % 32768;
    want = std::min({want, size * count, s->bytes->size() - s->at});
    std::memcpy(buffer, s->bytes->data() + s->at, want);
    s->at += want;
    return want;
}

int SeekPiece(void* arg, curl_off_t offset, int origin) {
    auto* s = static_cast<Source*>(arg);
    if (origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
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
    EXPECT_EQ(events_, (std::vector<std::string>{"starts", "ends", "successful " + stored.string()}));
    EXPECT_TRUE(ReadFile(stored) == bytes);
    EXPECT_FALSE(progress_.empty());
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
}
