// What recording costs: the render thread's Write of one 256-frame block, and
// how much faster than real time the writer thread turns 5 s of audio into
// a WAV or an M4A file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pymo/writer/AudioEAFWriter.h"
#include "pymo/writer/AudioWAVWriter.h"
#include "pymo/writer/ThreadAudioStreamWriter.h"
#include "support/Figures.h"

namespace fs = std::filesystem;

namespace {

// Five seconds at 44100 Hz. The 5000.0 ms in main stands for the same length, so the two change
// together.
constexpr int kChunk = 220500;

fs::path TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "bench_recorders_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    return tmpl;
}

// The channel pointers lead into this object's own vectors, so a copy would still point at the
// original's samples. The vectors are declared before channels because members are initialised in
// that order and data() needs them ready.
struct Signal {
    std::vector<float> left, right;
    float* channels[2];
    explicit Signal(int frames) : left(frames), right(frames), channels{left.data(), right.data()} {
        for (int i = 0; i < frames; ++i) {
            left[i] = 0.5f * std::sin(0.0627f * i);
            right[i] = 0.25f * std::sin(0.1429f * i);
        }
    }
};

void BM_RecorderWrite256(benchmark::State& state) {
    fs::path const dir = TempFolder();
    Signal block(256);
    Pymo::ThreadAudioStreamWriter recorder;
    if (!recorder.Open((dir / "mix.wav").c_str()))
        std::abort();
    long n = 0;
    for (auto _ : state) {
        recorder.Write(block.channels, 256);
        // Let the writer thread catch up well before the ring could fill, so
        // every timed Write copies.
        if (++n % 2048 == 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            state.ResumeTiming();
        }
    }
    // Closed before the count is read and the folder deleted, so no later Write can add to the
    // dropped frames.
    recorder.Close();
    state.counters["dropped"] = static_cast<double>(recorder.GetDroppedFrames());
    fs::remove_all(dir);
}
BENCHMARK(BM_RecorderWrite256)->Unit(benchmark::kNanosecond)->Iterations(200000);

// The writers announce every file they open; keep that out of the report.
class StdoutMuted {
public:
    StdoutMuted() {
        // Text still buffered belongs to the real output and has to leave before descriptor 1 is
        // switched.
        std::fflush(stdout);
        mSaved = dup(1);
        int const null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // Descriptor 1 now refers to the null device by itself, so the extra descriptor can go.
        close(null);
    }
    ~StdoutMuted() {
        // The reverse order on the way out: what was buffered while muted is flushed to the null
        // device first, then the saved output returns.
        std::fflush(stdout);
        dup2(mSaved, 1);
        close(mSaved);
    }

private:
    int mSaved;
};

template <class Writer>
void WriteChunks(benchmark::State& state, char const* leaf) {
    // Declared first and so destroyed last: the output stays muted until the function's other
    // objects are gone, and is back before the benchmark returns.
    StdoutMuted muted;
    fs::path const dir = TempFolder();
    Signal chunk(kChunk);
    for (auto _ : state) {
        Writer writer;
        // The whole chunk goes through one Write, so the limit must be the full chunk, and it is
        // set before opening.
        writer.SetMaxFrames(kChunk);
        if (!writer.Open((dir / leaf).c_str()))
            std::abort();
        writer.Write(chunk.channels, kChunk);
        // Closing lies inside the timed loop, so finishing the file is part of the cost. Each pass
        // uses a new writer on the same path.
        writer.Close();
    }
    fs::remove_all(dir);
}

void BM_Wav5s(benchmark::State& state) { WriteChunks<Pymo::AudioWAVWriter>(state, "take.wav"); }
BENCHMARK(BM_Wav5s)->Unit(benchmark::kMillisecond);

void BM_M4a5s(benchmark::State& state) { WriteChunks<Pymo::AudioEAFWriter>(state, "take.m4a"); }
BENCHMARK(BM_M4a5s)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The suffix comes from the fixed iteration count in the registration and has to match it.
    orbel::bench::PrintFigure("recorder_write256_ns", reporter.Time("BM_RecorderWrite256/iterations:200000"));
    orbel::bench::PrintFigure("recorder_write256_dropped_frames",
                              reporter.Counter("BM_RecorderWrite256/iterations:200000", "dropped"));
    // 5000 ms of audio over the milliseconds per pass: a pass of 25 ms gives 200 times real time.
    orbel::bench::PrintFigure("wav_write_x_realtime", 5000.0 / reporter.Time("BM_Wav5s"));
    orbel::bench::PrintFigure("m4a_encode_x_realtime", 5000.0 / reporter.Time("BM_M4a5s"));
    benchmark::Shutdown();
}
