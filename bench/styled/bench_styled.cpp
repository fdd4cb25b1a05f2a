// The off and on faces of a 100 x 37-point button at double resolution, as a
// screen makes them for each of its sixty or so styled buttons at start.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "support/Figures.h"
#include "widgets/styled/DJStyle.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_StyledFacePair(benchmark::State& state) {
    auto button = std::make_shared<platform::ui::Button>();
    button->setFrame({0, 0, 100, 37});
    for (auto _ : state) {
        DJStyle::applyDJStyleImagesWithText(*button, "LOW PASS");
        benchmark::DoNotOptimize(button->imageForState(1).get());
    }
}
BENCHMARK(BM_StyledFacePair)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 0);
    platform::ui::Screen::main().setScale(2);
    if (!DJStyle::rendersForRetina()) {
        std::fprintf(stderr, "no double-resolution backgrounds in %s\n", ORBEL_BUILD_RESOURCES_DIR);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("styled_face_pair_ms", reporter.Time("BM_StyledFacePair/min_time:1.000"));
    benchmark::Shutdown();
}
