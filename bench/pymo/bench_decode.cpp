// How many times faster than real time a song decodes through the file
// reader, opening included, in the cache's block reads.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/decoder/AudioEncoder.h"
#include "pymo/AudioFile.h"
#include "pymo/AudioStream.h"
#include "support/Figures.h"

namespace {

// Sets both the length of the encoded signal and the audio time that main divides by the decode
// time.
constexpr int kSeconds = 300;
std::string gMp3, gM4a;

void DecodeAll(std::string const& path) {
    Pymo::AudioFile file;
    if (!file.Open(path.c_str()))
        return;
    int const block = Pymo::AudioStream::kLargeBlockFrames;
    // The reader is told the largest block before the first Read, and the buffers below hold
    // exactly that many frames, one buffer per channel.
    file.SetMaxFrames(block);
    std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
    float* out[2] = {left.data(), right.data()};
    // Steps by whole blocks, so the last Read may ask for frames beyond the end: a song of 2.5
    // blocks takes three reads.
    for (unsigned long long at = 0; at < file.DurationFrames(); at += static_cast<unsigned long long>(block)) {
        file.Read(out, at, static_cast<unsigned long long>(block), false);
        benchmark::DoNotOptimize(left.data());
    }
}

void BM_DecodeMp3(benchmark::State& state) {
    for (auto _ : state)
        DecodeAll(gMp3);
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeM4a(benchmark::State& state) {
    for (auto _ : state)
        DecodeAll(gM4a);
}
BENCHMARK(BM_DecodeM4a)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The folder object lives until main returns, so both songs stay in place for every pass.
    orbel::test::TempFolder dir;
    auto signal = orbel::test::TestSignal(kSeconds * 44100, 2, 44100);
    gMp3 = (dir / "song.mp3").string();
    gM4a = (dir / "song.m4a").string();
    // An empty string from the encoder means success here. If either file fails, the run ends
    // before anything is measured.
    if (!orbel::test::EncodeAudio(gMp3, orbel::test::AudioFormat::Mp3, signal, 2, 44100).empty() ||
        !orbel::test::EncodeAudio(gM4a, orbel::test::AudioFormat::M4a, signal, 2, 44100).empty())
        return 1;
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double const ms = kSeconds * 1000.0;
    // Audio time over wall time, both in milliseconds: 300000 ms of song decoded in 1500 ms gives
    // a factor of 200.
    orbel::bench::PrintFigure("decode_realtime_factor_mp3", ms / reporter.Time("BM_DecodeMp3/iterations:3"));
    orbel::bench::PrintFigure("decode_realtime_factor_m4a", ms / reporter.Time("BM_DecodeM4a/iterations:3"));
    benchmark::Shutdown();
    return 0;
}
