// The music picker over a library of 2000 songs, opened by deck A of the
// launched shell on the null device and the software renderer: from the
// deck's request to the first composed frame of the "Songs" list (the
// query included), and one frame of a fling down that list, its rows reused
// and composed, as a share of a 60 Hz frame.
#include "SongMaker.h"
#include "audio/device/NullAudioHardware.h"
#include "libraries/media/MediaLibraryModel.h"
#include "libraries/mediabrowser/MediaSelector.h"
#include "libraries/mediabrowser/MediaTableView.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/services/PanelService.h"
#include "platform/files/Folders.h"
#include "platform/gl/Context.h"
#include "platform/media/MediaLibrary.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppMainController.h"
#include "screens/shell/ShellServices.h"
#include "support/Figures.h"
#include "support/LaunchedShell.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSongs = 2000;

struct Picker {
    Picker() {
        fs::path const music = platform::files::DesktopFolders().music;
        fs::create_directories(music);
        fs::path const tone = music / "tone.wav";
        orbel::test::makeSong(tone, {orbel::test::SongFormat::Wav, 0.05});
        for (int i = 0; i < kSongs; ++i) {
            fs::path const file = music / ("s" + std::to_string(i) + ".wav");
            fs::copy_file(tone, file);
            orbel::test::tagSong(file, {"Song " + std::to_string(i), "Artist " + std::to_string(i % 40),
                                        "Album " + std::to_string(i % 100), "Genre " + std::to_string(i % 8),
                                        unsigned(i % 20 + 1)});
        }
        fs::remove(tone);
        library = platform::media::MediaLibrary::openDesktopLibrary(std::nullopt);
        library->beginScan();
        library->waitForScan();
        MediaLibraryModel::shared().setMediaLibrary(library.get());

        shell = std::make_unique<orbel::bench::LaunchedShell>(1, [](AppServices& s) {
            auto panels = std::make_shared<PanelRegistry>();
            MediaSelector::registerClasses(panels.get());
            s.panels = panels;
        });
    }
    ~Picker() {
        shell.reset();
        MediaLibraryModel::shared().setMediaLibrary(nullptr);
    }
    AppEngineDeck& deck() { return *AppCenter::shared().engine()->trackA(); }
    void compose() {
        shell->delegate->mainWindow()->compose();
        glFinish();  // the frame counts once the renderer has finished it
    }
    // From the deck's request to the first frame with the picker in it.
    MediaSelector* open() {
        deck().showMediaPicker();
        shell->clock->advance(DJModalViewController::kDelay + 0.001);
        compose();
        return dynamic_cast<MediaSelector*>(AppCenter::shared().mediaSelector().get());
    }
    void close(MediaSelector& picker) {
        deck().didCancel(picker);
        shell->clock->advance(1.0);
        compose();
    }

    std::unique_ptr<platform::media::MediaLibrary> library;
    std::unique_ptr<orbel::bench::LaunchedShell> shell;
};

Picker& picker() {
    static Picker p;
    return p;
}

void BM_PickerOpenSongs(benchmark::State& state) {
    Picker& p = picker();
    for (auto _ : state) {
        state.PauseTiming();
        MediaLibraryModel::shared().commonInit();  // the list is queried again
        state.ResumeTiming();
        MediaSelector* opened = p.open();
        state.PauseTiming();
        if (opened == nullptr || opened->mediaTableView()->tableView()->numberOfRowsInSection(0) != kSongs) {
            state.SkipWithError("the picker did not open on the songs");
            break;
        }
        p.close(*opened);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickerOpenSongs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A fling of about 2.5 rows a frame (back to the top at the end); with a
// step of 0 the same frames composed without scrolling, the renderer's floor.
void scrollFrames(benchmark::State& state, float step) {
    Picker& p = picker();
    MediaLibraryModel::shared().commonInit();
    MediaSelector* opened = p.open();
    p.shell->clock->advance(1.0);  // past the slide
    p.compose();
    auto table = opened->mediaTableView()->tableView();
    float const bottom = table->contentSize().height - table->bounds().height();
    float y = 0;
    std::size_t const cells = table->visibleCells().size() + table->reusableCellCount();
    for (auto _ : state) {
        y = y + step > bottom ? 0 : y + step;
        table->setContentOffset({0, y});
        p.shell->clock->advance(1.0 / 60);
        p.compose();
    }
    if (table->visibleCells().size() + table->reusableCellCount() > cells + 2)
        state.SkipWithError("rows were made instead of reused");
    p.close(*opened);
}

void BM_PickerScrollFrame(benchmark::State& state) { scrollFrames(state, 120); }
BENCHMARK(BM_PickerScrollFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PickerStillFrame(benchmark::State& state) { scrollFrames(state, 0); }
BENCHMARK(BM_PickerStillFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    orbel::bench::ScopedBenchHome home("bench-picker", ORBEL_BUILD_RESOURCES_DIR);
    if (!home.ok())
        return 1;
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double const open = reporter.Time("BM_PickerOpenSongs/min_time:2.000");
    double const frame = reporter.Time("BM_PickerScrollFrame/min_time:2.000");
    orbel::bench::PrintFigure("picker_open_songs_ms", open);
    orbel::bench::PrintFigure("picker_scroll_frame_ms", frame);
    orbel::bench::PrintFigure("picker_scroll_frame_share", frame / (1000.0 / 60));
    orbel::bench::PrintFigure("picker_still_frame_ms", reporter.Time("BM_PickerStillFrame/min_time:2.000"));
    benchmark::Shutdown();
}
