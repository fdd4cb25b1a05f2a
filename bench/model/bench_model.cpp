// One display frame of the model as the frame loop runs it: both turntables
// stepped, the mixer's frame update with a meters delegate, and a sixth of
// the 0.1 s tick, with both decks playing. The figure is the share of the
// 1/60 s frame that this takes.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "audio/device/NullAudioHardware.h"
#include "model/center/AppCenter.h"
#include "model/engine/AppEngine.h"
#include "model/physics/DeckPhisic.h"
#include "platform/files/Folders.h"
#include "support/Figures.h"

namespace {

constexpr int kFramesPerTick = 6;
constexpr double kFrameSeconds = 1.0 / 60.0;

struct Meters final : AppEngineMetersDelegate {
    void onAppEngineMetersUpdatedMicLevelOutLevelHpLevel(float mic, float out, float hp) override {
        sum += mic + out + hp;
    }
    float sum = 0.0f;
};

struct Positions final : AppEngineDeckDelegate {
    void onAppEngineDeckUpdatePosition(AppEngineDeck&, double position) override { last = position; }
    double last = 0.0;
};

// Six frames and one slow tick per iteration.
void ModelFrames(benchmark::State& state) {
    AppCenter& center = AppCenter::shared();
    AppEngine& engine = *center.engine();
    Meters meters;
    Positions positions;
    engine.setMetersDelegate(&meters);
    engine.trackA()->setDelegate(&positions);
    engine.trackB()->setDelegate(&positions);
    engine.trackA()->setCanPlay(true);
    engine.trackB()->setCanPlay(true);
    engine.trackA()->playbackToOn();
    engine.trackB()->playbackToOn();
    double t = 0.0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerTick; ++frame) {
            t += kFrameSeconds;
            center.deckPhisicA()->processWithTime(t);
            center.deckPhisicB()->processWithTime(t);
            engine.displayLinkTime();
        }
        engine.lowPriorityUiTime();
    }
    benchmark::DoNotOptimize(meters.sum);
    benchmark::DoNotOptimize(positions.last);
}
BENCHMARK(ModelFrames)->Unit(benchmark::kNanosecond)->MinTime(0.5);

// One move of deck A's pad on the effect of the argument with the chained
// filter on, as the screens send it per touch and the tilt 25 times a second:
// the engine calls run under the engine lock, so this bounds how long the
// render thread can wait for one.
void EffectPadMove(benchmark::State& state) {
    AppEngineDeck& deck = *AppCenter::shared().engine()->trackA();
    deck.setEffectSelected(static_cast<int>(state.range(0)));
    deck.setEffectEnabled(true);
    deck.setEffectFilterOn(true);
    float v = 0.0f;
    for (auto _ : state) {
        v = v >= 1.0f ? 0.0f : v + 0.01f;
        deck.setEffectParameterXAndY(v, 1.0f - v);
    }
    deck.setEffectEnabled(false);
    deck.setEffectFilterOn(false);
}
BENCHMARK(EffectPadMove)->DenseRange(0, 11)->Unit(benchmark::kNanosecond)->MinTime(0.1);

}  // namespace

int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "bench-model-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return 1;
    setenv("ORBELDJ_HOME", folder.c_str(), 1);
    setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
    AppServices services;
    services.userDefaults = std::make_shared<platform::UserDefaults>(platform::files::DesktopFolders().defaultsFile());
    // Never activated, so it never renders: only the main thread is measured.
    services.makeAudioHardware = [] { return std::make_unique<NullAudioHardware>([](std::function<void()>) {}); };
    AppCenter::setServices(std::move(services));

    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double const nsPerFrame = reporter.Time("ModelFrames/min_time:0.500") / kFramesPerTick;
    // Far below a thousandth: three decimals would show nothing.
    std::printf("model_frame_share: %.6f\n", nsPerFrame * 1e-9 / kFrameSeconds);
    double slowestPadMove = 0.0;
    for (int index = 0; index < 12; ++index)
        slowestPadMove =
            std::max(slowestPadMove, reporter.Time("EffectPadMove/" + std::to_string(index) + "/min_time:0.100"));
    orbel::bench::PrintFigure("effect_pad_move_slowest_ns", slowestPadMove);
    benchmark::Shutdown();

    AppCenter::resetShared();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
