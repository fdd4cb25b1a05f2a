// A recording's first export: a 120 s WAV turned into an M4A through the
// conversion dialog on the real main run loop. The longest pass of that loop
// while the dialog runs is what the screens would lose in one frame; the
// audio seconds per wall second include the dialog's fixed 1.5 s of waits.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "libraries/converter/AudioFormatConverterController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/View.h"
#include "pymo/writer/AudioWAVWriter.h"
#include "support/Figures.h"

namespace fs = std::filesystem;

namespace {

// Used for the length of the written file and for the real-time factor, which keeps the two in
// agreement.
constexpr long kSeconds = 120;

fs::path TempFolder() {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and that string
    // then holds the name of the created folder.
    std::string tmpl = (fs::temp_directory_path() / "bench_convert_dialog_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    return tmpl;
}

void WriteTone(fs::path const& path) {
    // One second at 44100 Hz. The tone is written second by second, so the buffers stay small
    // whatever the length of the file.
    constexpr long kBlock = 44100;
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[] = {left.data(), right.data()};
    Pymo::AudioWAVWriter writer;
    if (!writer.Open(path.c_str()))
        std::abort();
    writer.SetMaxFrames(kBlock);
    for (long s = 0; s < kSeconds; ++s) {
        // The phase restarts with each block, so every second has the same samples: about 440 Hz
        // on the left and, at half the level, about 1 kHz on the right.
        for (long i = 0; i < kBlock; ++i) {
            left[std::size_t(i)] = 0.5f * std::sin(0.0627f * float(i));
            right[std::size_t(i)] = 0.25f * std::sin(0.1429f * float(i));
        }
        writer.Write(channels, kBlock);
    }
    if (!writer.Close())
        std::abort();
}

// Either callback sets ended, which stops the wait loop; only a finished conversion also sets
// done, which tells success from a cancelled dialog.
class Outcome : public AudioFormatConverterDelegate {
public:
    void onAudioFormatConverterDone(AudioFormatConverterController&) override { done = ended = true; }
    void onAudioFormatConverterCancelled(AudioFormatConverterController&) override { ended = true; }
    bool done = false, ended = false;
};

void BM_ConvertDialog120s(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ::setenv("ORBELDJ_RESOURCES", ORBEL_SOURCE_RESOURCES_DIR, 1);
    AudioFormatConverterController::registerLayoutClasses();
    fs::path const dir = TempFolder();
    WriteTone(dir / "Mix.wav");
    auto& loop = platform::runloop::RunLoop::main();
    loop.reset();
    auto host = std::make_shared<platform::ui::View>(platform::ui::Rect{0, 0, 320, 480});
    double longest = 0, wall = 0;
    for (auto _ : state) {
        // No earlier output may exist, since a first export is being measured.
        fs::remove(dir / "Mix.m4a");
        // Declared outside the dialog's block because the dialog is given its address and reports
        // to it later, from the loop below.
        Outcome outcome;
        auto const t0 = Clock::now();
        {
            // This function's hold on the dialog ends with the block, so the conversion runs on
            // without it.
            auto dialog = AudioFormatConverterController::createAudioFormatConverterController();
            dialog->setSourcePath((dir / "Mix.wav").string());
            dialog->setDestinationPath((dir / "Mix.m4a").string());
            dialog->setDelegate(&outcome);
            dialog->runInView(*host);
        }
        while (!outcome.ended) {
            auto const p0 = Clock::now();
            int const ran = loop.runDue();
            // Only passes that ran something count, so an idle look at the loop never enters the
            // longest time.
            if (ran > 0)
                longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - p0).count());
            // Sleeps until the next timer but at most 1 ms, so work that arrives in the meantime
            // is soon noticed: a timer 0.4 ms away gives 0.4 ms, one 500 ms away gives 1 ms. After
            // a pass that did work, the loop looks again at once.
            double const wait = std::min(loop.secondsUntilNextTimer(), 0.001);
            if (ran == 0 && wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        // Counted from before the dialog was created, so building and showing it are included.
        wall = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!outcome.done)
            state.SkipWithError("the conversion failed");
    }
    state.counters["longest_pass_ms"] = longest;
    // With one iteration registered, wall belongs to the only conversion: 120 s of audio in 6 s
    // gives 20.
    state.counters["x_realtime"] = double(kSeconds) / wall;
    fs::remove_all(dir);
}
BENCHMARK(BM_ConvertDialog120s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    char const* run = "BM_ConvertDialog120s/iterations:1";
    orbel::bench::PrintFigure("convert_dialog_longest_pass_ms", reporter.Counter(run, "longest_pass_ms"));
    orbel::bench::PrintFigure("convert_dialog_x_realtime", reporter.Counter(run, "x_realtime"));
    benchmark::Shutdown();
}
