// drawFrame of a 480 x 480-point GL scene at scale 2: 120 GL controls
// (faders, knobs and meters), every one set to a new value each frame, on
// the software renderer.
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutLoader.h"
#include "support/Figures.h"
#include "widgets/gl/UXGLLayout.h"
#include "widgets/gl/UXGLFader.h"
#include "widgets/gl/UXGLFilm.h"
#include "widgets/gl/UXGLMeter.h"
#include "widgets/gl/UXGLView.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Film strips and faces of flat colours in a resources folder of our own.
void writePng(fs::path const& file, int w, int h, int cw, int ch) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // Paints a grid of cw by ch cells, each coloured by its position so that neighbouring cells
    // differ. The rectangle is inset by a pixel on every side: a 32 x 32 cell gets a 30 x 30 patch
    // with a transparent border.
    for (int y = 0; y < h; y += ch)
        for (int x = 0; x < w; x += cw) {
            cairo_set_source_rgba(cr, double(x) / w, double(y) / h, 0.5, 0.9);
            cairo_rectangle(cr, x + 1, y + 1, cw - 2, ch - 2);
            cairo_fill(cr);
        }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
}

// Builds the whole view tree in its constructor. The order matters: the images are written, the
// resources variable is set and the image cache is cleared before the layout that names those
// images is loaded, and the widget classes are registered before the loader meets them.
struct Scene {
    explicit Scene(fs::path const& resources) {
        fs::create_directories(resources / "images");
        writePng(resources / "images" / "Knob.png", 24, 16, 24, 16);
        writePng(resources / "images" / "Strip.png", 256, 256, 32, 32);
        writePng(resources / "images" / "Cell.png", 32, 32, 32, 32);
        writePng(resources / "images" / "Meter.png", 12, 120, 12, 6);
        writePng(resources / "images" / "Segment.png", 12, 6, 12, 6);
        ::setenv("ORBELDJ_RESOURCES", resources.c_str(), 1);
        // Drops pictures loaded earlier, which might have come from another resources folder.
        platform::ui::Image::clearCache();
        registerUXGLLayoutClasses();
        // 12 columns of 40 points, 10 rows of 48: fader, knob and meter in turn.
        std::string xml = R"(<layout><object class="UXGLView" frame="0 0 480 480">)";
        for (int i = 0; i < 120; ++i) {
            // Item 13, for example, lands in column 1 of row 1, at 40, 48. Since 13 % 3 is 1 it is
            // a knob, with tag 14. Twelve columns divide evenly by three, so each column holds a
            // single kind and there are 40 controls of each.
            int x = (i % 12) * 40, y = (i / 12) * 48;
            std::string at = std::to_string(x) + " " + std::to_string(y);
            switch (i % 3) {
                case 0:
                    xml += R"(<object class="UXGLFader" tag=")" + std::to_string(i + 1) + R"(" frame=")" + at +
                           R"( 24 46"><image state="0" name="Knob"/></object>)";
                    break;
                case 1:
                    xml += R"(<object class="UXGLKnob" tag=")" + std::to_string(i + 1) + R"(" frame=")" + at +
                           R"( 32 32"><image state="0" name="Cell"/><image state="1" name="Strip"/></object>)";
                    break;
                default:
                    xml += R"(<object class="UXGLMeter" tag=")" + std::to_string(i + 1) + R"(" frame=")" + at +
                           R"( 12 46"><image state="0" name="Meter"/><image state="1" name="Segment"/></object>)";
            }
        }
        xml += "</object></layout>";
        // owner is declared further down but already exists here, because member initialisers run
        // before the constructor body.
        auto top = platform::ui::LayoutLoader::loadText(xml, "bench.xml", *owner);
        view = std::dynamic_pointer_cast<UXGLView>(top.at(0));
        // Comes before the controls are collected and before the first frame is drawn.
        view->startupScene();
        for (int i = 0; i < 120; ++i)
            controls.push_back(std::dynamic_pointer_cast<UXGLControl>(view->viewWithTag(i + 1)));
    }
    // Sets every control, draws, and waits for the renderer, so the time covers finished frames
    // and not just queued commands.
    void frame() {
        ++n;
        // Values run from 0 to 1 in steps of 1/99, with neighbours 7 steps apart: in frame 1,
        // control 2 gets 15 / 99, about 0.15. As n grows by one each frame, no control ever keeps
        // its previous value.
        for (std::size_t i = 0; i < controls.size(); ++i)
            controls[i]->setValue(float((n + i * 7) % 100) / 99.f);
        view->drawFrame();
        // The frame counts once the renderer has finished it.
        glFinish();
    }
    std::shared_ptr<platform::ui::Object> owner = std::make_shared<platform::ui::Object>();
    std::shared_ptr<UXGLView> view;
    std::vector<std::shared_ptr<UXGLControl>> controls;
    std::size_t n = 0;
};

fs::path gResources;

void BM_GlSceneFrame(benchmark::State& state) {
    // Building the scene and drawing five frames happen before timing starts, so first-use costs
    // stay out of the figure.
    Scene scene(gResources);
    for (int i = 0; i < 5; ++i)
        scene.frame();
    for (auto _ : state)
        scene.frame();
}
// The minimum time becomes part of the benchmark's name, and main has to look it up as
// "min_time:2.000".
BENCHMARK(BM_GlSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Both variables are set without overwriting, so values from the caller's environment win.
int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string folder = (fs::temp_directory_path() / "bench-glview-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    if (mkdtemp(folder.data()) == nullptr)
        return 1;
    gResources = folder;
    platform::runloop::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ms = reporter.Time("BM_GlSceneFrame/min_time:2.000");
    orbel::bench::PrintFigure("gl_scene_frame_ms", ms);
    // Share of one frame at 60 per second, which lasts about 16.67 ms: 5 ms would print as 0.3.
    orbel::bench::PrintFigure("gl_scene_frame_share", ms / (1000.0 / 60));
    benchmark::Shutdown();
    // With an error code, a failed removal does not throw and the figures already printed stand.
    std::error_code ec;
    fs::remove_all(gResources, ec);
}
