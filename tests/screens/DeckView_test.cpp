// The turntable view: touch angles and steps, the strobe and notch
// arithmetic, scratch and arm touches on a real turntable, and the two looks
// probed in read-back frames.
#include "model/physics/DeckPhisic.h"
#include "model/songs/DJSongCue.h"
#include "model/support/CallLog.h"
#include "model/support/RecordingPhisicDelegate.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "screens/deck/DeckView.h"
#include "screens/deck/GLViewForDeckPhisics.h"
#include "support/ScopedResources.h"
#include "widgets/gl/UXGLLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

TEST(DeckView, AnglesFromTheTopClockwiseAndStepsAcrossTheTop) {
    DeckView v;
    // A side of 199 puts the centre at 99.5, so the edge midpoints in the table lie at exact
    // quarter turns.
    v.setFrame({0, 0, 199, 199});
    struct Case {
        float x, y;
        double degrees;
    };
    for (auto c : {Case{99.5f, 0, 0}, {199, 99.5f, 90}, {99.5f, 199, 180}, {0, 99.5f, 270}})
        EXPECT_NEAR(v.degreesFromPoint({c.x, c.y}), c.degrees, 0.01) << c.x << ", " << c.y;
    EXPECT_TRUE(std::isnan(v.degreesFromPoint({99.5f, 99.5f})));  // the exact centre has no angle

    struct Step {
        double from, to, step;
    };
    // The step is the shorter way round, positive clockwise. From 271 to 90 the plain difference
    // is -181, and adding 360 gives 179; a difference of exactly 180 stays positive.
    for (auto s : {Step{359, 1, 2}, {1, 359, -2}, {10, 20, 10}, {20, 10, -10}, {90, 270, 180}, {271, 90, 179}})
        EXPECT_DOUBLE_EQ(DeckView::stepBetween(s.from, s.to), s.step) << s.from << " -> " << s.to;
}

TEST(DeckView, StrobeNotchAndFanArithmetic) {
    // The angle is the remainder of the first argument by the second: 25 = 2 * 12 + 1.
    EXPECT_NEAR(DeckView::strobeAngle(25.0, 12), 1.0, 1e-9);
    EXPECT_NEAR(DeckView::strobeAngle(-25.0, 12), -1.0, 1e-9);  // the remainder keeps the sign
    // Past 2^31 thousandths of a degree (hours of turning) the angle still reduces.
    EXPECT_NEAR(DeckView::strobeAngle(5e6 + 7.5, 10), 7.5, 1e-6);
    EXPECT_NEAR(DeckView::strobeAngle(-5e6 - 7.5, 10), -7.5, 1e-6);

    // The notch sits at the record's angle, negative angles brought into 0..360.
    EXPECT_EQ(DeckView::notchRed(90, 90), 0.f);
    // -270 + 360 = 90, the notch's own angle, so no red is left.
    EXPECT_EQ(DeckView::notchRed(-270, 90), 0.f);
    EXPECT_EQ(DeckView::notchRed(-90, 270), 0.f);
    EXPECT_EQ(DeckView::notchRed(-90, 90), 1.f);
    EXPECT_EQ(DeckView::notchRed(358, 0), 0.f);  // across 0
    // Measured through 0, the distance from 354.375 to 2 is 7.625 degrees, already full red, while
    // 6 degrees in the last case below gives half.
    EXPECT_EQ(DeckView::notchRed(2, 354.375), 1.f);
    EXPECT_FLOAT_EQ(DeckView::notchRed(96, 90), 0.5f);

    // A position of 0.5 lights 0.5 * 360 = 180 degrees, the end excluded: 179 is lit and 180 is
    // not. A position above 1 stops at 359, so 358 is the last whole degree lit, and a negative
    // one lights nothing.
    EXPECT_FLOAT_EQ(DeckView::fanAlpha(0, 0.5), 0.8f);
    EXPECT_FLOAT_EQ(DeckView::fanAlpha(179, 0.5), 0.8f);
    EXPECT_FLOAT_EQ(DeckView::fanAlpha(180, 0.5), 0.f);
    EXPECT_FLOAT_EQ(DeckView::fanAlpha(359, 2.0), 0.f);  // clamped to 359
    EXPECT_FLOAT_EQ(DeckView::fanAlpha(358, 2.0), 0.8f);
    EXPECT_FLOAT_EQ(DeckView::fanAlpha(0, -1.0), 0.f);
}

class DeckViewTest : public ::testing::Test {
protected:
    // The layout classes are registered before the load because the layout text names them as
    // strings. The screen scale of 2 is what at() and the probes in read-back frames count on.
    void SetUp() override {
        registerUXGLLayoutClasses();
        registerDeckLayoutClasses();
        platform::runloop::RunLoop::main().reset(clock);
        platform::ui::Screen::main().setScale(2);
        window = std::make_shared<platform::ui::Window>();
        auto top = platform::ui::LayoutLoader::loadText(
            R"(<layout><object class="GLViewForDeckPhisics" frame="0 0 200 200">
                 <object class="DeckView" tag="1" frame="0 0 199 199"/></object></layout>)",
            "deck.xml", *owner);
        gl = std::dynamic_pointer_cast<GLViewForDeckPhisics>(top.at(0));
        ASSERT_TRUE(gl);
        window->addSubview(gl);
        deck = std::dynamic_pointer_cast<DeckView>(gl->viewWithTag(1));
        ASSERT_TRUE(deck);
        physics->setDelegate(&delegate);
        deck->setDeckPhisic(physics);
        gl->setDeckPhisicA(physics);
        gl->startupScene();
    }
    // The main run loop is shared by the whole process, so it is reset without being handed this
    // fixture's clock.
    void TearDown() override { platform::runloop::RunLoop::main().reset(); }
    static bool haveGl() { return platform::gl::Context::available(); }
    // Takes points and returns red, green and blue from the last frame read back, so draw() must
    // have run first. At scale 2 the point (185.5, 97.5) is pixel column 371 of row 195, with four
    // bytes to a pixel. Nothing checks the range.
    std::array<int, 3> at(float x, float y) {
        auto const* c =
            frame.data() +
            (std::size_t(int(y * 2)) * std::size_t(gl->framebuffer()->widthPixels()) + std::size_t(int(x * 2))) * 4;
        return {c[0], c[1], c[2]};
    }
    void draw() {
        gl->drawFrame();
        frame = gl->framebuffer()->readRgba();
    }

    orbel::test::ScopedResources resources{ORBEL_BUILD_RESOURCES_DIR};
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>(0.0);
    std::shared_ptr<platform::ui::Object> owner = std::make_shared<platform::ui::Object>();
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<GLViewForDeckPhisics> gl;
    std::shared_ptr<DeckView> deck;
    std::shared_ptr<DeckPhisic> physics = std::make_shared<DeckPhisic>();
    model_test::CallLog log;
    // The log is declared above because members are built in order and the delegate is built from
    // it.
    model_test::RecordingPhisicDelegate delegate{log};
    std::vector<std::uint8_t> frame;
};

TEST_F(DeckViewTest, ArmDragSeeksOnReleaseAndNotOnCancel) {
    if (!haveGl())
        GTEST_SKIP() << "no GL";
    window->touchDown(1, {150, 130});
    EXPECT_TRUE(deck->isMovingArm());
    EXPECT_FALSE(physics->isGoingToTouch());
    window->touchMove(1, {0, 130});  // 150 points left: past the end of the track
    // A hundred points of drag are the whole track, so 150 points give 1.5. The value stays
    // unclamped while the finger is down, and the release hands the delegate 1.
    EXPECT_DOUBLE_EQ(deck->armPositionWhileTouching(), 1.5);
    window->touchUp(1, {0, 130});
    ASSERT_EQ(delegate.positions.size(), 1u);
    EXPECT_FLOAT_EQ(delegate.positions[0], 1.f);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"deckArmUp 1", "deckArmUp 0", "deckIsTouching 0"}));

    window->touchDown(1, {150, 130});
    window->touchMove(1, {100, 130});
    window->touchCancel(1);
    // The one position is still that of the first drag; the cancelled one added none.
    EXPECT_EQ(delegate.positions.size(), 1u);  // no seek
    EXPECT_FALSE(deck->isMovingArm());
}

TEST_F(DeckViewTest, DigitalLookScratchesInTheArmRectangleAndTheCentreGivesNoStep) {
    if (!haveGl())
        GTEST_SKIP() << "no GL";
    deck->setHasDigitalAspect(true);
    // The same point that picks up the arm in the test above now starts a scratch.
    window->touchDown(1, {150, 130});
    EXPECT_FALSE(deck->isMovingArm());
    EXPECT_TRUE(physics->isGoingToTouch());
    window->touchMove(1, {99.5f, 99.5f});  // the exact centre
    window->touchMove(1, {160, 140});
    window->touchUp(1, {160, 140});
    // The centre's angle is NaN. Were it used for a step, the sum would turn the record's angle
    // into NaN for good, and the moves after it could not repair that.
    EXPECT_TRUE(std::isfinite(physics->getDegrees()));
    EXPECT_TRUE(delegate.positions.empty());
    for (auto const& line : log.take())
        EXPECT_NE(line, "deckArmUp 1");
}

TEST_F(DeckViewTest, DigitalFanLightsTheRightHalfAtTheMiddleOfTheTrack) {
    if (!haveGl())
        GTEST_SKIP() << "no GL";
    deck->setHasDigitalAspect(true);
    physics->setPositionFromEngine(0.5f);
    draw();
    // The fan shows through the platter's ring, 86 points out, 2 points up.
    auto right = at(99.5f + 86, 97.5f), left = at(99.5f - 86, 97.5f);
    // Both probes stand one point right of the centre line, about 0.7 degrees inside the lit half
    // at either end. On the line itself they would fall on the fan's edge.
    auto top = at(100.5f, 97.5f - 86), bottom = at(100.5f, 97.5f + 86);
    EXPECT_GT(right[0], 150) << right[0];
    EXPECT_LT(right[1], 60);
    EXPECT_LT(left[0], 60) << left[0];
    EXPECT_GT(top[0], 150);
    EXPECT_GT(bottom[0], 150);  // to the bottom, clockwise
    // 60 points left and 60 up is about 85 from the centre, so this still probes the ring, at 315
    // degrees.
    auto leftTop = at(99.5f - 60, 97.5f - 60);
    EXPECT_LT(leftTop[0], 60);
}

TEST_F(DeckViewTest, SetCuesAreDrawnAndUnsetOnesAreNot) {
    if (!haveGl())
        GTEST_SKIP() << "no GL";
    DJSongCue red, blue;
    red.setReady(true);
    red.setPosition(0);
    red.setAngle(42);  // drawn at 0 degrees, straight right, 85 out
    blue.setReady(false);
    blue.setPosition(0);
    // Cues are drawn 42 degrees back from their angle: 222 - 42 = 180, opposite the first cue, so
    // the two probes cannot meet the same mark.
    blue.setAngle(222);  // would be straight left
    deck->updateCueInfo(0, &red);
    deck->updateCueInfo(1, &blue);
    deck->updateCueInfo(2, nullptr);
    draw();
    auto r = at(99.5f + 85, 97.5f), b = at(99.5f - 85, 97.5f);
    EXPECT_GT(r[0], 180) << r[0] << " " << r[1] << " " << r[2];
    EXPECT_LT(r[2], 100);
    EXPECT_LT(b[2], 100) << "an unset cue was drawn";
    // A null cue is accepted and leaves its slot not ready.
    EXPECT_FALSE(deck->cueInfo(2).mReady);
}

}  // namespace
