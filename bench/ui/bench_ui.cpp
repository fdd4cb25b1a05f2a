// One composed frame of a 480 x 480-point scene at scale 2: 300 Cairo views
// over one GL surface, 20 of them redrawn each frame, on the software renderer.
#include "platform/gl/Surface.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"
#include "support/Figures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ui = platform::ui;

namespace {

// A face with a frame, a gradient and a number: what a control's backing holds.
class Cell : public ui::View {
public:
    Cell(ui::Rect frame, int n) : View(frame), n_(n) {}
    void drawRect(cairo_t* cr, ui::Rect) override {
        auto b = bounds();
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, b.height());
        cairo_pattern_add_color_stop_rgb(g, 0, 0.3, 0.3, 0.35);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.1, 0.12);
        cairo_set_source(cr, g);
        // The rectangle is inset by one point, so the one-point stroke centred on its edge covers
        // 0.5 to 1.5 points and stays inside the bounds.
        cairo_rectangle(cr, 1, 1, b.width() - 2, b.height() - 2);
        // The path is kept after the fill because the stroke below outlines the same rectangle.
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern as its source, so dropping this one
        // here frees nothing still in use.
        cairo_pattern_destroy(g);
        cairo_set_source_rgb(cr, 0.8, 0.5, 0.1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        ui::text::draw(cr, std::to_string(n_ + frames_), ui::Font::boldSystemFontOfSize(11), b,
                       ui::TextAlignment::Center, {1, 1, 1, 1});
    }
    // Changes the number drawn and marks the view dirty, so the next compose has to run drawRect
    // for it again.
    void tick() {
        ++frames_;
        setNeedsDisplay();
    }

private:
    int n_;
    int frames_ = 0;
};

struct Scene {
    Scene() {
        window = std::make_shared<ui::Window>();
        window->setFrame({0, 0, 480, 480});
        auto glView = std::make_shared<ui::View>(ui::Rect{0, 0, 480, 480});
        // 480 points at scale 2 make 960 pixels a side.
        surface = std::make_shared<platform::gl::Surface>(960, 960);
        surface->setOpaque(true);
        glView->setGlSurface(surface);
        window->addSubview(glView);
        for (int i = 0; i < 300; ++i) {
            // The last cell, 299, falls in column 19 and row 14, at x 456 and y 448, so the grid
            // just fills the window. Cells are 22 x 30, which leaves a gap of two points.
            int col = i % 20, row = i / 20;  // 20 x 15 cells of 24 x 32 points
            auto cell = std::make_shared<Cell>(ui::Rect{float(col * 24), float(row * 32), 22, 30}, i);
            // Some cells are translucent, so composing also has to blend: 0, 7, 14 and so on to
            // 294, which is 43 of the 300.
            if (i % 7 == 0)
                cell->setAlpha(0.8f);
            window->addSubview(cell);
            cells.push_back(cell);
        }
    }
    void frame() {
        // A stride of 15 over 300 cells picks 20 different ones, spread over the scene. As next
        // moves on by one each frame, 15 frames redraw every cell once before the pattern repeats.
        for (int k = 0; k < 20; ++k)
            cells[(next + k * 15) % cells.size()]->tick();
        next = (next + 1) % cells.size();
        surface->bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        surface->present();
        window->compose();
        // The frame counts once the renderer has finished it.
        window->compositor().context().makeCurrent();
        glFinish();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<platform::gl::Surface> surface;
    // The window holds the same cells as subviews; this list lets frame reach them by index.
    std::vector<std::shared_ptr<Cell>> cells;
    std::size_t next = 0;
};

void BM_ComposeFrame(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 5; ++i)
        scene.frame();  // every backing drawn once
    for (auto _ : state)
        scene.frame();
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    platform::runloop::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library appends the MinTime setting to the benchmark's name, so this text has to change
    // together with the registration.
    double ms = reporter.Time("BM_ComposeFrame/min_time:2.000");
    orbel::bench::PrintFigure("compose_frame_ms", ms);
    // The share is taken of a 60 Hz frame, about 16.7 ms: a compose time of 5 ms prints as 0.3.
    orbel::bench::PrintFigure("compose_frame_share", ms / (1000.0 / 60));
    benchmark::Shutdown();
}
