// Music library: first scan and unchanged rescan of a folder of songs, and
// the queries the picker runs over it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/media/MediaLibrary.h"
#include "support/Figures.h"

namespace fs = std::filesystem;
using namespace platform::media;

namespace {

// The figure names printed in main contain this count, so the two change together.
constexpr int kSongs = 1000;

// Writes the bytes in host order, which matches the little-endian fields of a WAV file on a
// little-endian machine.
void put32(std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<char const*>(&v), 4); }
void put16(std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<char const*>(&v), 2); }

// A short 16-bit stereo WAV file, enough for the tag reader.
void writeWav(fs::path const& path) {
    // A tenth of a second at 44100 Hz. At 4 bytes a frame that is 17640 bytes of samples, and the
    // RIFF size becomes 36 + 17640 = 17676, the file length without its first 8 bytes.
    std::uint32_t const frames = 4410;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + frames * 4);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    // Format 1 is plain PCM, followed by two channels. The byte rate and the 4-byte frame below
    // follow from two 16-bit samples a frame and must change with them.
    put16(out, 1);
    put16(out, 2);
    put32(out, 44100);
    put32(out, 44100 * 4);
    put16(out, 4);
    put16(out, 16);
    out.write("data", 4);
    put32(out, frames * 4);
    std::string const silence(frames * 4, '\0');
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

struct Folder {
    Folder() {
        std::random_device random;
        root = fs::current_path() / ("bench-media-" + std::to_string(random()));
        for (int i = 0; i < kSongs; ++i) {
            // 40 and 97 share no factor, so a pair of artist and album would repeat only after
            // 3880 songs. Each of the 1000 songs therefore gets a folder of its own: song 100 lies
            // in Artist 20, Album 3.
            fs::path const dir =
                root / "Music" / ("Artist " + std::to_string(i % 40)) / ("Album " + std::to_string(i % 97));
            fs::create_directories(dir);
            writeWav(dir / ("Song " + std::to_string(i) + ".wav"));
        }
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_FirstScan(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // With the index and its two SQLite side files gone, each pass scans into an empty
        // database. Removing a file that does not exist is no error, which covers the first pass.
        // Deleting and opening happen while the timer is paused.
        fs::remove(folder().root / "index.sqlite");
        fs::remove(folder().root / "index.sqlite-wal");
        fs::remove(folder().root / "index.sqlite-shm");
        MediaLibrary library(folder().root / "Music", folder().root / "index.sqlite");
        state.ResumeTiming();
        library.beginScan();
        library.waitForScan();
    }
}
// A fixed iteration count becomes part of the benchmark's name, so main has to look it up with the
// same suffix.
BENCHMARK(BM_FirstScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Rescan(benchmark::State& state) {
    MediaLibrary library(folder().root / "Music", folder().root / "index.sqlite");
    // This untimed scan brings the index up to date, whatever ran before, so the timed scans find
    // nothing changed.
    library.beginScan();
    library.waitForScan();
    for (auto _ : state) {
        library.beginScan();
        library.waitForScan();
    }
}
BENCHMARK(BM_Rescan)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SongsQuery(benchmark::State& state) {
    MediaLibrary library(folder().root / "Music", folder().root / "index.sqlite");
    // Scanning first fills the index even when this benchmark is the only one selected.
    library.beginScan();
    library.waitForScan();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MediaQuery::songsQuery(library).items());
    }
}
BENCHMARK(BM_SongsQuery)->Unit(benchmark::kMillisecond);

void BM_AlbumsQuery(benchmark::State& state) {
    // Opens the index as the earlier benchmarks left it, with no scan of its own, so it has to
    // stay registered after them.
    MediaLibrary library(folder().root / "Music", folder().root / "index.sqlite");
    for (auto _ : state) {
        benchmark::DoNotOptimize(MediaQuery::albumsQuery(library).collections());
    }
}
BENCHMARK(BM_AlbumsQuery)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Creates the files before the first benchmark starts.
    folder();
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("media_first_scan_ms_per_1000_songs", reporter.Time("BM_FirstScan/iterations:3"));
    orbel::bench::PrintFigure("media_rescan_unchanged_ms_per_1000_songs", reporter.Time("BM_Rescan/iterations:5"));
    orbel::bench::PrintFigure("media_songs_query_ms_1000_songs", reporter.Time("BM_SongsQuery"));
    orbel::bench::PrintFigure("media_albums_query_ms_1000_songs", reporter.Time("BM_AlbumsQuery"));
    benchmark::Shutdown();
    return 0;
}
