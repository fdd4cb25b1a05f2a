// The music picker's query model over a library of 2000 songs (20 artists of
// five albums each, 8 genres, 10 playlists): a full restore of a saved
// query of the deepest type, and one drill-down from Artists to an album's
// songs.

#include <filesystem>
#include <random>
#include <string>

#include "SongMaker.h"
#include "libraries/media/MediaLibraryModel.h"
#include "support/Figures.h"

namespace fs = std::filesystem;
using namespace MediaQueryType;
using platform::media::MediaLibrary;

namespace {

// The sizes multiply out to 20 * 5 * 20 = 2000 song files, and the playlists take 10 * 50 = 500 of
// them. The benchmarks compare their final list with kSongsPerAlbum, and type13Query picks the
// fourth song of an album, so an album needs at least four.
constexpr int kArtists = 20;
constexpr int kAlbumsPerArtist = 5;
constexpr int kSongsPerAlbum = 20;
constexpr int kGenres = 8;
constexpr int kPlaylists = 10;
constexpr int kSongsPerPlaylist = 50;

// Builds the songs, tags and playlists on disk, then waits for a scan, so a model that gets this
// library queries a filled index. The random suffix keeps two runs started in the same folder
// apart.
struct Library {
    Library() {
        std::random_device random;
        root = fs::current_path() / ("bench-media-model-" + std::to_string(random()));
        fs::path const music = root / "Music";
        fs::create_directories(music);
        fs::path const tone = root / "tone.wav";
        orbel::test::makeSong(tone, {orbel::test::SongFormat::Wav, 0.05});
        int song = 0;
        std::string playlists[kPlaylists];
        // Albums are numbered across all artists, and the other names derive from that number:
        // album 7 belongs to Artist 1 (7 / 5) and to Genre 3 (7 / 2 % 8).
        for (int album = 0; album < kArtists * kAlbumsPerArtist; ++album) {
            std::string const artist = "Artist " + std::to_string(album / kAlbumsPerArtist);
            // Two albums in a row share a genre, so an artist has two albums in some genres.
            std::string const genre = "Genre " + std::to_string(album / 2 % kGenres);
            // The track number restarts at 1 in each album while song keeps counting, which keeps
            // the file names unique in the one flat folder. Album 7 holds songs 140 to 159.
            for (int track = 1; track <= kSongsPerAlbum; ++track, ++song) {
                std::string const name = "Song " + std::to_string(song);
                // One generated tone is copied for all songs. It lies beside the Music folder, not
                // in it, so it is not in the folder handed to the library.
                fs::copy_file(tone, music / (name + ".wav"));
                orbel::test::tagSong(music / (name + ".wav"), {name, artist, "Album " + std::to_string(album), genre,
                                                               static_cast<unsigned>(track)});
                // True for songs 0 to 499, which are dealt out in turn: song 123 goes to playlist
                // 3 as its 13th entry. Entries are bare file names because the playlists are
                // written to the same folder as the songs.
                if (song / kPlaylists < kSongsPerPlaylist) {
                    playlists[song % kPlaylists] += name + ".wav\n";
                }
            }
        }
        for (int p = 0; p < kPlaylists; ++p) {
            orbel::test::writeBytes(music / ("Playlist " + std::to_string(p) + ".m3u"), playlists[p]);
        }
        library = std::make_unique<MediaLibrary>(music, root / "index.sqlite");
        library->beginScan();
        library->waitForScan();
    }
    ~Library() {
        // The library goes before the folder that holds its index is deleted.
        library.reset();
        // With an error code remove_all reports a failure instead of throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    std::unique_ptr<MediaLibrary> library;
};

Library& library() {
    static Library l;
    return l;
}

// Gives null for a row past the end. The rows must be collections, so this serves the levels above
// the songs; type13Query uses songOf for a song row.
platform::media::MediaItemPtr representativeAt(MediaLibraryModel& model, std::size_t row) {
    auto const list = model.getItemsForQuery();
    return row < list->size() ? collectionOf((*list)[row])->representativeItem() : nullptr;
}

// What the picker does for a row chosen on a root list: shows the root
// list, keeps the row's representative and goes one level down.
int drillFromRoot(MediaLibraryModel& model, int root, std::size_t row) {
    // Clearing the root state first lets a benchmark call this again on a model that is still deep
    // in an earlier drill-down. The root list has to be queried before representativeAt, which
    // reads the model's current list.
    model.setRootSubQueryType(-1);
    model.setRootItem(nullptr);
    model.getItemsForQueryWithType(root);
    model.setRootSubQueryType(root);
    model.setSelectedItem(representativeAt(model, row));
    model.setRootItem(model.selectedItem());
    return model.setNextQueryType();
}

// Genres, the first genre, its first artist (two albums there), the second
// album, its fourth song.
platform::Value type13Query() {
    MediaLibraryModel model;
    model.setMediaLibrary(library().library.get());
    drillFromRoot(model, Genres, 0);
    model.setSelectedItem(representativeAt(model, 0));
    // Keeps the artist's representative as the support item, since the album chosen two lines
    // below replaces the selected item.
    model.setSupportItem(model.selectedItem());
    model.setNextQueryType();
    model.setSelectedItem(representativeAt(model, 1));
    // The size check covers the read of row 3 below; the type check shows that all three steps
    // down were taken.
    if (model.setNextQueryType() != GenreArtistAlbumSongs || model.getItemsForQuery()->size() < 4) {
        throw std::runtime_error("the generated library has no album inside a genre to restore");
    }
    model.setSelectedIndex(3);
    model.setSelectedItem(songOf((*model.getItemsForQuery())[3]));
    return model.queryInfos();
}

void BM_RestoreType13(benchmark::State& state) {
    // The saved query comes from a separate model and is made once, outside the timing. The model
    // restored below has never navigated by itself.
    platform::Value const infos = type13Query();
    MediaLibraryModel model;
    model.setMediaLibrary(library().library.get());
    for (auto _ : state) {
        model.setQueryInfos(infos);
        benchmark::DoNotOptimize(model.getItemsForQuery()->size());
    }
    // Checked once after the loop, so the check costs no measured time and sees the state the last
    // restore left.
    if (model.queryType() != GenreArtistAlbumSongs || model.getItemsForQuery()->size() != kSongsPerAlbum ||
        !model.supportItem()) {
        state.SkipWithError("the restore lost its list");
    }
}
BENCHMARK(BM_RestoreType13)->Unit(benchmark::kMillisecond);

void BM_Drilldown(benchmark::State& state) {
    MediaLibraryModel model;
    model.setMediaLibrary(library().library.get());
    int next = 0;
    for (auto _ : state) {
        // Row 7 of the artists, then row 2 of the list below it. Each pass starts again from the
        // root list, so the passes do equal work.
        drillFromRoot(model, Artists, 7);
        model.setSelectedItem(representativeAt(model, 2));
        next = model.setNextQueryType();
        benchmark::DoNotOptimize(model.getItemsForQuery()->size());
    }
    if (next != ArtistAlbumSongs || model.getItemsForQuery()->size() != kSongsPerAlbum) {
        state.SkipWithError("the drill-down did not reach an album's songs");
    }
}
BENCHMARK(BM_Drilldown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Builds the library here, so that making and scanning 2000 files does not fall into the first
    // benchmark that asks for it.
    library();
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("medialib_restore_type13_ms", reporter.Time("BM_RestoreType13"));
    orbel::bench::PrintFigure("medialib_drilldown_ms", reporter.Time("BM_Drilldown"));
    benchmark::Shutdown();
    return 0;
}
