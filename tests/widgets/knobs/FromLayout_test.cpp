// Controls made by a layout file bind their films at load and answer touches.
#include "widgets/buttons/UXButtonsLayout.h"
#include "widgets/buttons/UXSwitches.h"
#include "widgets/images/UXImageInView.h"
#include "widgets/knobs/UXKnob.h"
#include "widgets/knobs/UXKnobsLayout.h"
#include "widgets/knobs/UXLevel.h"
#include "widgets/knobs/UXLevelCursor.h"

#include "platform/ui/LayoutLoader.h"
#include "platform/ui/UiTestSupport.h"
#include "widgets/support/ControlProbe.h"
#include "widgets/support/FilmImages.h"

using namespace platform::ui;

namespace {

// Plays the owner of the layout: the loader hands the built objects to its setters and ties their
// actions to its handlers, both found by the names registered in SetUp. The four handlers share
// one list, so a test can check the order of calls across controls as well as their number.
class Panel : public Object {
public:
    std::shared_ptr<View> view;
    std::shared_ptr<UXKnob> knob;
    std::shared_ptr<UXLevel> level;
    std::shared_ptr<UXLevelCursorVerticalBottom> slider;
    std::shared_ptr<UXSwitch> toggle;
    std::shared_ptr<UXImageBlink> light;
    std::vector<std::string> calls;
    void setView(std::shared_ptr<View> v) { view = std::move(v); }
    void setKnob(std::shared_ptr<UXKnob> v) { knob = std::move(v); }
    void setLevel(std::shared_ptr<UXLevel> v) { level = std::move(v); }
    void setSlider(std::shared_ptr<UXLevelCursorVerticalBottom> v) { slider = std::move(v); }
    void setToggle(std::shared_ptr<UXSwitch> v) { toggle = std::move(v); }
    void setLight(std::shared_ptr<UXImageBlink> v) { light = std::move(v); }
    void knobMoved(Control&) { calls.push_back("knob"); }
    void levelMoved(Control&) { calls.push_back("level"); }
    void sliderMoved(Control&) { calls.push_back("slider"); }
    void togglePressed(Control&) { calls.push_back("toggle"); }
};

// For the knob and the level, state 0 is the single frame and state 1 the film strip. Outlet and
// selector names must match the strings registered in SetUp, and image names the PNG files written
// there. The last object has no outlet, so the test shows no more of it than that it loads with
// the rest.
char const* const kLayout = R"(<layout>
  <object class="View" frame="0 0 320 480" outlet="panelView">
    <object class="UXKnob" frame="0 0 32 32" outlet="knob">
      <image state="0" name="KnobFrame"/> <image state="1" name="KnobStrip"/>
      <action event="ValueChanged" selector="knobMoved"/>
    </object>
    <object class="UXLevel" frame="0 100 120 20" outlet="level">
      <image state="0" name="Step"/> <image state="1" name="Steps"/>
      <action event="ValueChanged" selector="levelMoved"/>
    </object>
    <object class="UXLevelCursorVerticalBottom" frame="200 0 40 200" contentVerticalAlignment="top" outlet="slider">
      <image state="0" name="Cursor"/>
      <action event="ValueChanged" selector="sliderMoved"/>
    </object>
    <object class="UXSwitch" frame="0 300 60 40" outlet="toggle">
      <image state="0" name="Step"/>
      <action event="ValueChanged" selector="togglePressed"/>
    </object>
    <object class="UXImageBlink" frame="100 300 20 20" outlet="light"/>
    <object class="UXImageInView" frame="150 300 20 20"/>
  </object>
</layout>)";

class UXControlsFromLayout : public orbel::test::ControlProbe {
protected:
    void SetUp() override {
        ControlProbe::SetUp();
        // Classes, outlets and actions are looked up by name during loading, so they must be
        // registered before loadText runs.
        registerUXButtonLayoutClasses();
        registerUXKnobLayoutClasses();
        registerUXImageInViewLayoutClass();
        LayoutRegistry::registerOutlet<Panel, View>("panelView", &Panel::setView);
        LayoutRegistry::registerOutlet<Panel, UXKnob>("knob", &Panel::setKnob);
        LayoutRegistry::registerOutlet<Panel, UXLevel>("level", &Panel::setLevel);
        LayoutRegistry::registerOutlet<Panel, UXLevelCursorVerticalBottom>("slider", &Panel::setSlider);
        LayoutRegistry::registerOutlet<Panel, UXSwitch>("toggle", &Panel::setToggle);
        LayoutRegistry::registerOutlet<Panel, UXImageBlink>("light", &Panel::setLight);
        LayoutRegistry::registerAction<Panel>("knobMoved", &Panel::knobMoved);
        LayoutRegistry::registerAction<Panel>("levelMoved", &Panel::levelMoved);
        LayoutRegistry::registerAction<Panel>("sliderMoved", &Panel::sliderMoved);
        LayoutRegistry::registerAction<Panel>("togglePressed", &Panel::togglePressed);
        auto images = resources.path() / "images";
        ASSERT_TRUE(orbel::test::filmGrid(1, 1, 32, 32)->writePng(images / "KnobFrame.png"));
        // 4 columns by 16 rows give the 64 frames the knob is expected to count, each as large as
        // KnobFrame.
        ASSERT_TRUE(orbel::test::filmGrid(4, 16, 32, 32)->writePng(images / "KnobStrip.png"));
        ASSERT_TRUE(orbel::test::filmGrid(1, 1, 12, 20)->writePng(images / "Step.png"));
        // Ten steps of 12 points side by side, 120 by 20 in all, which is just the size of the
        // level's frame.
        ASSERT_TRUE(orbel::test::filmGrid(10, 1, 12, 20)->writePng(images / "Steps.png"));
        ASSERT_TRUE(orbel::test::filmGrid(1, 1, 40, 40)->writePng(images / "Cursor.png"));
    }
    orbel::test::TestResources resources;
};

TEST_F(UXControlsFromLayout, ControlsWorkUnderTouchesAndModelValues) {
    auto panel = std::make_shared<Panel>();
    LayoutLoader::loadText(kLayout, "Panel.xml", *panel);
    // Stops the test if an outlet was not set, since the lines below dereference these pointers.
    ASSERT_TRUE(panel->view && panel->knob && panel->level && panel->slider && panel->toggle && panel->light);
    // Touches are sent to the window, so the controls have to be in its view tree to receive them.
    window->addSubview(panel->view);

    EXPECT_EQ(panel->knob->filmCount(), 64);
    EXPECT_EQ(panel->knob->mouseToControlRatio(), 2.0f);
    EXPECT_EQ(panel->level->filmCount(), 10);
    // The height of 200 less the 40-point cursor.
    EXPECT_EQ(panel->slider->movingSpace(), 160);
    EXPECT_EQ(panel->slider->value(), 0);
    EXPECT_EQ(panel->light->blinkTimeSeconds(), 0);  // until its owner sets one

    // The finger rises 10 points; at 2 points to a frame that is 5 frames up from 0.
    window->touchDown(1, {16, 16});
    window->touchMove(1, {16, 6});
    window->touchUp(1, {16, 6});
    EXPECT_EQ(panel->knob->currentValue(), 5);
    // With steps of 12 points, 50 falls in step 4, which spans 48 to 60.
    tap({50, 110});
    EXPECT_EQ(panel->level->currentValue(), 4);
    // At value 0 the cursor rests at the bottom, from y 160 to 200, so a touch at 180 is on it.
    // Moving up 80 of the 160 points gives 0.5.
    window->touchDown(1, {220, 180});
    window->touchMove(1, {220, 100});
    window->touchUp(1, {220, 100});
    EXPECT_FLOAT_EQ(panel->slider->value(), 0.5f);
    tap({30, 320});
    EXPECT_EQ(panel->toggle->value(), 1);
    // The knob and the slider report at touch-down and again at the move; the level and the toggle
    // report once for a tap.
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"knob", "knob", "level", "slider", "slider", "toggle"}));

    panel->calls.clear();
    // Values set from code must move the controls without calling the actions, or an owner writing
    // a value would be told of its own change.
    panel->knob->setValue(1);
    panel->level->setValue(0);
    panel->slider->setValue(1);
    panel->toggle->setValue(0);
    EXPECT_TRUE(panel->calls.empty());
    EXPECT_EQ(panel->knob->currentValue(), 63);
    // Step 0 still shows one step, so the clip is 12 wide and not 0.
    EXPECT_EQ(panel->level->stripViewClipper()->frame().width(), 12);
    EXPECT_EQ(panel->slider->imageRect().y(), 0);
}

}  // namespace
