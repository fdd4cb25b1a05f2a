// Music-library import: the extra copy an MP3 song costs, its stream pulled
// out of the exported movie in 102400-byte pieces.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "audio/import/ExtractQuicktimeMovie.h"
#include "support/Figures.h"

namespace fs = std::filesystem;

namespace {

// Writes a small movie file around 32 MiB of filler, then times ExtractQuicktimeMovie pulling the
// payload out into another file. Movie owns the folder and removes it when destroyed; main prints
// the time and the throughput.
constexpr std::size_t kPayload = 32u << 20;  // a long MP3 song

// Most significant byte first, as QuickTime atom sizes are stored: 12 becomes 0, 0, 0, 12.
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

struct Movie {
    Movie() {
        // A random number in the name keeps runs in the same directory apart.
        std::random_device random;
        folder = fs::current_path() / ("bench-import-" + std::to_string(random()));
        fs::create_directories(folder);
        std::ofstream out(folder / "in.mov", std::ios::binary);
        // An atom's size includes its own 8-byte header: ftyp is 8 + 4 bytes of brand, wide is a
        // bare header, and mdat is the payload plus 8.
        std::string const head = be32(12) + "ftyp" + "qt  " + be32(8) + "wide" + be32(kPayload + 8) + "mdat";
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        std::string const block(1 << 20, 'x');
        for (std::size_t done = 0; done < kPayload; done += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    ~Movie() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

void BM_ExtractMp3Payload(benchmark::State& state) {
    // Static because the library may call this function several times while settling the iteration
    // count; the file is then written only once, outside the timed loop.
    static Movie movie;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtractQuicktimeMovie(movie.folder / "in.mov", movie.folder / "out.mp3"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_ExtractMp3Payload)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double const ms = reporter.Time("BM_ExtractMp3Payload");
    orbel::bench::PrintFigure("import_mp3_payload_ms_per_32MiB", ms);
    // The guard avoids dividing by a zero time; 16 ms would give 2000 MiB/s.
    orbel::bench::PrintFigure("import_mp3_payload_MiB_per_s", ms > 0 ? 32.0 * 1000.0 / ms : 0.0);
    benchmark::Shutdown();
    return 0;
}
