// Cost of the chunk format on the files the system reads most: a beat file
// of a six-minute song through the scanner, a settings-sized record through
// the tree reader, and the scanner's quadratic enumeration of a news reply.

#include <benchmark/benchmark.h>

#include <string>

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlChunk.h"
#include "support/Figures.h"

using namespace CXXmlArchiver;
using namespace XmlDecoderExtension;

namespace {

// Times writing, scanning, tree parsing and enumeration of chunk text that is built in memory, so
// no disk access is involved. This function makes the nested beat file from the inside out, since
// each finished chunk goes into its parent as a string. It serves both as the work of the writing
// benchmark and as the input of the scanning one. main prints each result in microseconds.
std::string BeatFile(int beats) {
    // Positions are 22050 apart, half a second at 44100 Hz, which agrees with the 120 BPM below:
    // 1000, 23050, 45100 and so on. 720 beats cover 360 s.
    std::string list;
    for (int i = 0; i < beats; ++i)
        list += std::to_string(1000 + i * 22050) + " ";
    std::string b, body, file;
    addXmlChunkWithInteger(b, "count", beats);
    addXmlChunkWithString(b, "list", list);
    addXmlChunkWithInteger(body, "version", 4);
    addXmlChunkWithFloat(body, "BPM", 120.0f);
    addXmlChunkWithString(body, "beats", b);
    addXmlChunkWithString(file, "preanalysis", body);
    return file;
}

void BM_WriteBeatFile720(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BeatFile(720));
}
BENCHMARK(BM_WriteBeatFile720)->Unit(benchmark::kMicrosecond);

// Walks down one level at a time, each step searching only the text the previous one returned:
// preanalysis, then BPM and beats within it, then list within beats. The file is built before the
// loop and is not timed.
void BM_ScanBeatFile720(benchmark::State& state) {
    const std::string file = BeatFile(720);
    for (auto _ : state) {
        const std::string pre = chunkByXmlChunk(file, "preanalysis");
        benchmark::DoNotOptimize(floatByXmlChunk(pre, "BPM"));
        const std::string beats = chunkByXmlChunk(pre, "beats");
        benchmark::DoNotOptimize(chunkByXmlChunk(beats, "list"));
    }
}
BENCHMARK(BM_ScanBeatFile720)->Unit(benchmark::kMicrosecond);

void BM_TreeSettings100(benchmark::State& state) {
    std::string body;
    // Gives a hundred differently named siblings, value0 to value99, holding 0 to 49.5.
    for (int i = 0; i < 100; ++i)
        addXmlChunkWithFloat(body, "value" + std::to_string(i), static_cast<float>(i) * 0.5f);
    std::string file;
    addXmlChunkWithString(file, "settings", body);
    for (auto _ : state)
        benchmark::DoNotOptimize(NXXmlNode::parseText(file));
}
BENCHMARK(BM_TreeSettings100)->Unit(benchmark::kMicrosecond);

void BM_EnumerateNews100(benchmark::State& state) {
    // The entries are a hundred siblings under one tag with no root around them, so the
    // enumeration has to find every one in the same flat text.
    std::string reply;
    for (int i = 0; i < 100; ++i)
        addXmlChunkWithString(reply, "advisory", "<title>News</title><text>Some text of a message</text>");
    for (auto _ : state)
        benchmark::DoNotOptimize(chunksByXmlChunk(reply, "advisory"));
}
BENCHMARK(BM_EnumerateNews100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These benchmarks add no arguments or fixed iterations, so their names carry no suffix. Each
    // one is registered in microseconds, which is why the times are printed without conversion.
    orbel::bench::PrintFigure("beatfile720_write_us", reporter.Time("BM_WriteBeatFile720"));
    orbel::bench::PrintFigure("beatfile720_scan_us", reporter.Time("BM_ScanBeatFile720"));
    orbel::bench::PrintFigure("settings100_tree_us", reporter.Time("BM_TreeSettings100"));
    orbel::bench::PrintFigure("news100_enumerate_us", reporter.Time("BM_EnumerateNews100"));
    benchmark::Shutdown();
    return 0;
}
