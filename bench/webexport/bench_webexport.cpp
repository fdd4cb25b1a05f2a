// The download server over loopback: a 64 MiB recording read by a plain
// socket client on its own thread while the main loop serves it, the longest
// single pass of the loop meanwhile (the screens share that loop), and the
// folder page of 1000 files.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/runloop/RunLoop.h"
#include "sharing/webexport/FennHttpServer.h"
#include "support/Figures.h"
#include "support/LoopPump.h"

namespace fs = std::filesystem;
using namespace sharing::webexport;
using Clock = std::chrono::steady_clock;

namespace {

// A randomly numbered temporary folder that lives as long as the object, so files of one benchmark
// do not reach the next.
struct Folder {
    fs::path root;
    Folder() {
        std::random_device random;
        root = fs::temp_directory_path() / ("bench-webexport-" + std::to_string(random()));
        fs::create_directories(root);
    }
    ~Folder() {
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Written by Download and read by main after the run. Each iteration overwrites the first two, so
// the printed download figures are those of the last iteration.
double gMibPerSecond = 0, gLongestPassMs = 0, gFolderPageMs = 0;

void Download(benchmark::State& state) {
    Folder folder;
    fs::path const file = folder.root / "mix.wav";
    {
        // The inner scope closes the stream, so all 64 blocks of 1 MiB are flushed to the file
        // before the server opens it.
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, '\x5a');
        for (int i = 0; i < 64; ++i)
            out.write(block.data(), std::streamsize(block.size()));
    }
    platform::runloop::RunLoop loop;
    FennHttpServer server;
    server.setBindAddress(platform::net::LanAddress{"lo", 0x7F000001, 0xFF000000u});
    // Port 0 lets the system choose a free port; the client therefore asks boundPort after start.
    server.setPort(0);
    server.setUserInfo(file.string());
    server.start();
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<long long> received{0};
        // The client blocks in recv, so it needs its own thread while this one pumps the loop that
        // serves it.
        std::thread client([&] {
            int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in sin{};
            sin.sin_family = AF_INET;
            sin.sin_port = htons(server.boundPort());
            // The constant is in host order and the socket address wants network order, hence
            // htonl, as htons for the port.
            sin.sin_addr.s_addr = htonl(0x7F000001);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0) {
                std::string const request = "GET " + file.string() + " HTTP/1.1\r\n\r\n";
                ::send(fd, request.data(), request.size(), 0);
                std::vector<char> buffer(1 << 20);
                for (;;) {
                    // Reading goes on until recv returns zero or an error, so the iteration lasts
                    // until the server closes the connection, not just until the last byte of the
                    // file.
                    ssize_t const n = ::recv(fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0)
                        break;
                    received += n;
                }
            }
            ::close(fd);
            // Set on the failure path too, since the pump below waits for it and would otherwise
            // not return.
            done = true;
        });
        auto const start = Clock::now();
        double const longest = orbel::bench::PumpUntil(loop, done);
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The join comes before the locals captured by reference go out of scope; destroying a
        // joinable thread would also end the program.
        client.join();
        // Bytes are divided by 2^20 and by the seconds: 64 MiB in half a second gives 128.
        gMibPerSecond = double(received.load()) / (1 << 20) / seconds;
        gLongestPassMs = longest;
        state.SetIterationTime(seconds);
    }
}
// Manual time leaves thread creation and the join out of the result; the loop reports its own
// seconds through SetIterationTime.
BENCHMARK(Download)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void FolderPage(benchmark::State& state) {
    Folder folder;
    // Each file holds just its index as text, one to three bytes, because the page depends on the
    // entries and not on the audio.
    for (int i = 0; i < 1000; ++i)
        std::ofstream(folder.root / ("Recording " + std::to_string(i) + ".m4a")) << i;
    platform::runloop::RunLoop loop;
    FennHttpServerSession session;
    // The page of a published folder, as a request for "/" builds it.
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    // One end of a local socket pair gives the session real streams without a server or a client;
    // nothing is sent over it for the page.
    auto [input, output] = platform::net::StreamPairWithSocket(pair[0]);
    session.initInputStreamOutputStreamSendFiles(input, output, folder.root.string() + "/");
    for (auto _ : state) {
        int status = 0;
        benchmark::DoNotOptimize(session.multipleFileHTML(status));
    }
    session.closeconnections();
    ::close(pair[1]);
}
BENCHMARK(FolderPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The page time comes from the library's own timing, unlike the download figures, which are
    // measured inside the benchmark.
    gFolderPageMs = reporter.Time("FolderPage");
    orbel::bench::PrintFigure("download_mib_per_s", gMibPerSecond);
    orbel::bench::PrintFigure("download_longest_pass_ms", gLongestPassMs);
    orbel::bench::PrintFigure("folder_page_1000_ms", gFolderPageMs);
    return 0;
}
