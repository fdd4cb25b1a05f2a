// A whole scene: a layout file with a GL view, a panel and a button, a tap
// that slides the panel in, and the composed frame against one drawn by the
// test itself.
#include "platform/gl/Surface.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ImageCompare.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform::ui;
namespace gl = platform::gl;

namespace {

// The panel starts at y 480, just below the 480-point view, so it is out of sight until the tap
// moves it. Its second dot spans x 300 to 340 and crosses the right edge at 320, which tests the
// clipping.
constexpr char const* kScene = R"(<layout>
  <object class="View" outlet="view" frame="0 0 320 480" backgroundColor="0 0 0">
    <object class="View" outlet="deck" frame="0 0 320 320"/>
    <object class="View" outlet="panel" frame="0 480 320 160" backgroundColor="0.2 0.2 0.2" clipsToBounds="true">
      <object class="ImageView" frame="10 10 40 40" image="Dot"/>
      <object class="ImageView" frame="300 10 40 40" image="Dot"/>
    </object>
    <object class="Button" outlet="toggle" frame="260 420 50 50">
      <background state="0" name="Off"/>
      <background state="1" name="On"/>
      <action event="TouchUpInside" selector="togglePanel"/>
    </object>
  </object>
</layout>)";

class SceneController : public ViewController {
public:
    SceneController() : ViewController("Scene") {}
    void setDeck(std::shared_ptr<View> v) { deck = std::move(v); }
    void setPanel(std::shared_ptr<View> v) { panel = std::move(v); }
    void setToggle(std::shared_ptr<Button> b) { toggle = std::move(b); }
    // Relies on the deck outlet being set already, so it has to run after the layout's connections
    // are made.
    void viewDidLoad() override {
        // The deck is 320 points square, so 640 pixels give two per point, the scale of the
        // picture compared at the end.
        surface = std::make_shared<gl::Surface>(640, 640);
        surface->setOpaque(true);
        // Binding directs the clear below into this surface. It is presented only after drawing,
        // so that the green is there to be composed.
        surface->bind();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        surface->present();
        deck->setGlSurface(surface);
    }
    void togglePanel(Control&) {
        // The duration, the stop handler and the frame change must all come between begin and
        // commit to belong to this animation. The handler holds a plain pointer to the controller,
        // which therefore has to outlive the animation.
        Animation::beginAnimations("panel");
        Animation::setAnimationDuration(0.3);
        Animation::setAnimationDidStop([this](std::string const&, bool) { ++stops; });
        panel->setFrame({0, 320, 320, 160});
        Animation::commitAnimations();
    }
    std::shared_ptr<View> deck, panel;
    std::shared_ptr<Button> toggle;
    std::shared_ptr<gl::Surface> surface;
    int stops = 0;
};

TEST(Scene, OpensHeadlessTakesATapAnimatesAndMatchesItsGolden) {
    if (!gl::Context::available())
        GTEST_SKIP() << "no OpenGL ES here";
    auto clock = std::make_shared<platform::runloop::TestClock>(0.0);
    platform::runloop::RunLoop::main().reset(clock);
    LayoutRegistry::registerOutlet<SceneController, View>("deck", &SceneController::setDeck);
    LayoutRegistry::registerOutlet<SceneController, View>("panel", &SceneController::setPanel);
    LayoutRegistry::registerOutlet<SceneController, Button>("toggle", &SceneController::setToggle);
    LayoutRegistry::registerAction<SceneController>("togglePanel", &SceneController::togglePanel);
    orbel::test::TestResources res;
    // The layout and images must be on disk before the controller's view is first needed, as that
    // loads them.
    res.write("layouts/Scene.xml", kScene);
    res.png("Dot.png", 40, 40, 1, 0, 0);
    res.png("Off.png", 50, 50, 0, 0, 1);
    res.png("On.png", 50, 50, 1, 1, 1);

    auto window = std::make_shared<Window>();
    auto controller = std::make_shared<SceneController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();

    // The centre of the toggle, which covers x 260 to 310 and y 420 to 470. The action fires on
    // the release below, still inside the button.
    window->touchDown(1, {285, 445});
    EXPECT_TRUE(controller->toggle->isHighlighted());
    window->touchUp(1, {285, 445});
    clock->advance(0.15);
    // Half of the 0.3 seconds has passed, so the panel is shown halfway from y 480 to 320, at 400.
    // The presentation frame is needed because frame() is about the target, not the moving
    // position.
    EXPECT_NEAR(controller->panel->presentationFrame().y(), 400, 0.5);
    window->present();  // through the desktop window as the refresh does
    // Brings the time to 0.35, past the end at 0.3, so the stop handler must have run exactly
    // once.
    clock->advance(0.2);
    EXPECT_EQ(controller->stops, 1);
    window->compose();
    auto& c = window->compositor();

    auto golden = Image::blank({320, 480}, 2);
    cairo_t* cr = cairo_create(golden->surface());
    // Lets the boxes below be given in points while the picture has 640 by 960 pixels.
    cairo_scale(cr, 2, 2);
    auto box = [cr](double x, double y, double w, double h, double r, double g, double b) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    };
    // Boxes are painted back to front in the order of the layout, each covering what lies beneath.
    // The dots are at y 330, their own 10 plus the panel's final 320.
    box(0, 0, 320, 480, 0, 0, 0);
    box(0, 0, 320, 320, 0, 1, 0);
    box(0, 320, 320, 160, 0.2, 0.2, 0.2);
    box(10, 330, 40, 40, 1, 0, 0);
    box(300, 330, 20, 40, 1, 0, 0);  // the panel clips the other dot
    // Blue is the normal background, as the finger has lifted. The button comes last because it
    // lies over the panel.
    box(260, 420, 50, 50, 0, 0, 1);
    cairo_destroy(cr);
    cairo_surface_flush(golden->surface());
    EXPECT_TRUE(orbel::test::picturesMatch({640, 960, c.readRgba()}, orbel::test::pictureOf(*golden), 2, "scene"));
    // Takes the test clock out of the shared run loop, so later tests do not run on it.
    platform::runloop::RunLoop::main().reset();
}

}  // namespace
