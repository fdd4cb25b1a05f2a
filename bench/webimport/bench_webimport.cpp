// The upload server over loopback: a 64 MiB file posted through the form by
// a libcurl client on its own thread while the main loop receives it, and
// the longest single pass of the loop meanwhile (the screens share it).

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/defaults/UserDefaults.h"
#include "platform/runloop/RunLoop.h"
#include "sharing/webimport/WebImport.h"
#include "support/Figures.h"
#include "support/LoopPump.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kBytes = std::size_t(64) << 20;

// How far the generated file has been read. Fill moves it on and Rewind sets it back, so the 64
// MiB need not exist in memory or on disk.
struct Generator {
    std::size_t at = 0;
};

// Serves libcurl's reads with at most what is left of kBytes. With 1000 bytes left and a
// 16384-byte buffer it returns 1000, and the next call returns 0, which marks the end of the data.
std::size_t Fill(char* buffer, std::size_t size, std::size_t count, void* arg) {
    auto* g = static_cast<Generator*>(arg);
    std::size_t const n = std::min(size * count, kBytes - g->at);
    std::memset(buffer, 'Z', n);
    g->at += n;
    return n;
}

// Lets libcurl restart the body if it has to send it again. Only absolute offsets are supported;
// for others CANTSEEK tells it to find another way.
int Rewind(void* arg, curl_off_t offset, int origin) {
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    static_cast<Generator*>(arg)->at = std::size_t(offset);
    return CURL_SEEKFUNC_OK;
}

// Claims the whole response as consumed: a smaller count would make libcurl abort the transfer,
// and with no callback the reply would go to standard output.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

struct Quiet : sharing::webimport::WebImportDelegate {
    std::string address;
    bool arrived = false;
    void visibleWebAddress(std::string const& a) override { address = a; }
    void transferredSuccessful(std::string const&) override { arrived = true; }
};

double gMibPerSecond = 0, gLongestPassMs = 0;

void Upload(benchmark::State& state) {
    orbel::test::TempFolder home("bench-webimport");
    ::setenv("ORBELDJ_HOME", home.path().c_str(), 1);
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(std::string("lo")),
                                                                   "networkInterface");
    platform::runloop::RunLoop loop;
    // Declared before the server so that it outlives it, as the server is given a plain pointer to
    // it.
    Quiet delegate;
    sharing::webimport::WebImport web;
    web.setDelegate(&delegate);
    web.setPort(0);
    if (!web.start()) {
        state.SkipWithError("the upload server did not start");
        return;
    }
    // The address arrives through the delegate, so it has to be reported by the time start
    // returns.
    std::string const url = delegate.address + "/";
    for (auto _ : state) {
        // Cleared for each iteration, or the success of an earlier upload would hide a failed one.
        delegate.arrived = false;
        std::atomic<bool> done{false};
        std::thread client([&] {
            CURL* curl = curl_easy_init();
            curl_mime* mime = curl_mime_init(curl);
            // Each upload starts from a fresh offset of zero. The object lives on the client's
            // stack and outlasts the transfer that reads it through the callbacks.
            Generator generator;
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, "song");
            curl_mime_filename(part, "big.wav");
            // The size is given up front, so libcurl can announce the length of the body before
            // reading it.
            curl_mime_data_cb(part, curl_off_t(kBytes), &Fill, &Rewind, nullptr, &generator);
            part = curl_mime_addpart(mime);
            curl_mime_name(part, "transfer");
            curl_mime_data(part, "START TRANSFER", CURL_ZERO_TERMINATED);
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
            curl_easy_perform(curl);
            // The handle still refers to the form, so the handle is cleaned up first and the form
            // freed after it.
            curl_easy_cleanup(curl);
            curl_mime_free(mime);
            done = true;
        });
        auto const start = Clock::now();
        double const longest = orbel::bench::PumpUntil(loop, done);
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        client.join();
        // Success is judged by what the server reports to its delegate, not by the client's
        // result.
        if (!delegate.arrived)
            state.SkipWithError("the upload did not arrive");
        gMibPerSecond = double(kBytes) / (1 << 20) / seconds;
        gLongestPassMs = longest;
        state.SetIterationTime(seconds);
        // The stored file is removed so that the next iteration uploads the same name into the
        // same starting state. It comes after the time is taken and is not measured.
        fs::remove(fs::path(web.webRoot()) / "songs" / "big.wav");
    }
    web.stop();
    ::unsetenv("ORBELDJ_HOME");
}
BENCHMARK(Upload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Global set-up is done on the main thread before any client thread exists, and undone after
    // the last has been joined.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("upload_mib_per_s", gMibPerSecond);
    orbel::bench::PrintFigure("upload_longest_pass_ms", gLongestPassMs);
    curl_global_cleanup();
    return 0;
}
