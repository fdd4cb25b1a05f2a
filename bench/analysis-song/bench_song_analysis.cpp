// How many times faster than real time a five-minute MP3 is analysed: both
// passes on the analysis thread, the waveform and beat files written.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "BeatSignals.h"
#include "audio/analysis/AnalyzeFile.h"
#include "platform/decoder/AudioEncoder.h"
#include "support/Figures.h"

namespace {

// Generates a drum song at 124 BPM, encodes it to MP3 in a temporary folder and times AnalyzeFile
// from Open until its delegate is told of the end. main sets the folder and song path before the
// benchmarks run, since the benchmark reads both globals.
constexpr double kSeconds = 300.0;
std::filesystem::path gDir;
std::string gSong;

class WaitForDone : public AnalyzeFileDelegate {
public:
    // Success and error both end the wait, so a failed analysis cannot leave the benchmark
    // blocked.
    void OnAnalyzeFileDone() override { Finish(); }
    void OnAnalyzeFileError() override { Finish(); }
    void Wait() {
        std::unique_lock<std::mutex> lock(mMutex);
        // The flag is tested before sleeping, so a finish that comes before Wait is not lost, and
        // a spurious wake-up goes back to sleep.
        mChanged.wait(lock, [&] { return mFinished; });
    }

private:
    void Finish() {
        std::lock_guard<std::mutex> lock(mMutex);
        mFinished = true;
        mChanged.notify_all();
    }
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mFinished = false;
};

void BM_SongAnalysis(benchmark::State& state) {
    auto const waveform = gDir / "song.w", beats = gDir / "song.b";
    for (auto _ : state) {
        // Declared before the analysis, so it is destroyed after it and the delegate pointer stays
        // valid throughout.
        WaitForDone done;
        AnalyzeFile analysis;
        analysis.SetDelegate(&done);
        analysis.Open(gSong.c_str(), waveform.c_str(), beats.c_str());
        done.Wait();
        // Deleting the files is kept out of the time, and each iteration starts without earlier
        // results.
        state.PauseTiming();
        std::filesystem::remove(waveform);
        std::filesystem::remove(beats);
        state.ResumeTiming();
    }
    // A rate counter is divided by the elapsed time: three iterations make 900 s of audio, so 9 s
    // of work would give 100.
    state.counters["realtime_factor"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is needed because the work happens on another thread. The iteration count and the
// real-time setting become part of the name that main looks up.
BENCHMARK(BM_SongAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::test::TempFolder dir;
    gDir = dir.path();
    gSong = (dir / "song.mp3").string();
    auto const song = orbel::test::beats::MakeSong(orbel::test::beats::Kind::Drums, 124.0, kSeconds, 0.02);
    std::vector<float> interleaved(song.left.size() * 2);
    for (std::size_t i = 0; i < song.left.size(); ++i) {
        interleaved[2 * i] = song.left[i];
        interleaved[2 * i + 1] = song.right[i];
    }
    if (!orbel::test::EncodeAudio(gSong, orbel::test::AudioFormat::Mp3, interleaved, 2, 44100).empty())
        return 1;
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("song_analysis_realtime_factor",
                              reporter.Counter("BM_SongAnalysis/iterations:3/real_time", "realtime_factor"));
    benchmark::Shutdown();
    return 0;
}
