/*
 * Launches the shell over a seeded home, then acts on its window as a finger would and reads the
 * composed picture back. The constructor returns once the shell has settled, so a test can tap at
 * once. Taps turn view coordinates into window ones and leave the choice of view to hit testing.
 */
#include "libraries/support/LibraryRig.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/UiTestSupport.h"

#include <cstdlib>

namespace library_test {

// The seed is held by reference and used only while the shell is being constructed. Variables
// already set in the environment win, as setenv is told not to overwrite.
LibraryRig::LibraryRig(std::function<void(SampleSeed&)> const& seed, int orientation)
    : shell(orientation, [&seed](model_test::ModelRig&) {
          ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
          ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
          if (seed) {
              SampleSeed s;
              seed(s);
          }
      }) {
    shell.settle();
}

void LibraryRig::tap(View const& v, Point p, std::uint64_t finger) {
    window().layoutIfNeeded();
    Point const w = v.convertPointToView(p, nullptr);
    window().touchDown(finger, w);
    window().touchUp(finger, w);
}

void LibraryRig::tapRow(platform::ui::TableView& table, int row, float x) {
    window().layoutIfNeeded();
    Rect r = table.rectForRowAtIndexPath({0, row});
    tap(table, Point{x >= 0 ? r.x() + x : r.midX(), r.midY()});
}

orbel::test::RgbaPicture LibraryRig::frame() {
    last = orbel::test::pictureOf(*window().snapshot());
    return last;
}

// Works on the last picture taken, so call frame() again after a change.
double LibraryRig::probe(Rect r, std::array<int, 3> colour, int tol) {
    if (last.pixels.empty())
        frame();
    return screen_test::probeShare(last, r, colour, tol);
}

std::vector<std::string> LibraryRig::alertMessages() {
    std::vector<std::string> out;
    for (auto const& q : platform::ui::QuestionView::showing())
        out.push_back(q->message());
    return out;
}

void LibraryRig::pressAlert(int index) {
    auto showing = platform::ui::QuestionView::showing();
    if (!showing.empty())
        showing.back()->pressButtonAtIndex(index);
}

}  // namespace library_test
