// Cost of the device's own share of a render block: input copy, the pieces
// handed to the engine and the interleaving, with an engine that does nothing.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "audio/device/NullAudioHardware.h"
#include "support/Figures.h"

namespace {

// Pumps blocks through a null device whose engine only copies the input to both outputs, leaving
// the device's own work as nearly all of the cost. The device is set up, played and unmuted once
// before the timed loop, and main prints the time for 128 and 1024 frames.
class SilentEngine : public AudioHardwareDelegate {
public:
    void OnSamples(float* in, float* outL, float* outR, int frames) override {
        for (int i = 0; i < frames; ++i)
            outL[i] = outR[i] = in[i];
    }
};

void BM_RenderBlock(benchmark::State& state) {
    int const frames = static_cast<int>(state.range(0));
    // The post function drops its argument, so nothing the device posts is ever run.
    NullAudioHardware device([](std::function<void()>) {}, {std::string("HeadsetInOut"), true, {}, false});
    SilentEngine engine;
    device.Setup(128, &engine);
    device.Play();
    device.Unmute();
    // Two interleaved samples per frame: 128 frames need 256 floats each way.
    std::vector<float> in(2 * frames, 0.25f), out(2 * frames);
    for (auto _ : state) {
        device.Pump(frames, in.data(), 2, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RenderBlock)->Arg(128)->Arg(1024)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("device_render_128_ns", reporter.Time("BM_RenderBlock/128"));
    orbel::bench::PrintFigure("device_render_1024_ns", reporter.Time("BM_RenderBlock/1024"));
    benchmark::Shutdown();
    return 0;
}
