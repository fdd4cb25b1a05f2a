/*
 * Drives the turntable model frame by frame on a test clock and checks how motor, platter and
 * record speed up, brake and follow the finger. Switches and touches only set the state;
 * processWithTime then moves the bodies by the time since its last call and tells the delegate the
 * playing ratio when it changes. That ratio is the record's speed over the nominal speed at the
 * current pitch. Speeds are in degrees per second, so most expected numbers follow from an
 * acceleration limit times one frame.
 */
#include "model/physics/DeckPhisic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/support/ModelRig.h"
#include "model/support/RecordingPhisicDelegate.h"
#include "tessel/tk/FilterDesign.h"

using model_test::ModelRig;
using model_test::RecordingPhisicDelegate;

namespace {

// One frame at 60 Hz. An acceleration in deg/s² divided by 60 is the most that a speed can change
// in a frame.
constexpr double kFrame = 1.0 / 60.0;

// The delegate writes to the rig's log and the deck points to the delegate, so they are declared
// in that order and destroyed in reverse.
struct DeckPhisicTest : ::testing::Test {
    DeckPhisicTest() { deck.setDelegate(&delegate); }

    // n display frames on the test clock.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first, so each call sees one frame of elapsed time; a repeated time
            // would make the deck skip the step.
            rig.step(kFrame);
            deck.processWithTime(rig.now());
        }
    }
    // Frames, moving the finger by degrees before each.
    void scratch(int n, float degrees) {
        for (int i = 0; i < n; ++i) {
            deck.touchMove(degrees);
            frames(1);
        }
    }
    // Turning takes both switches. They are separate because they stop differently: play off
    // brakes, while motor off lets the platter run down.
    void play() {
        deck.setMotorOn(true);
        deck.setPlayOn(true);
    }
    double disk() const { return deck.diskPhisic()->speed(); }
    double plate() const { return deck.platePhisic()->speed(); }
    // The last ratio that was sent. It stays the same while the deck sends nothing, and is 0
    // before the first message.
    float ratio() const { return delegate.speeds.empty() ? 0.0f : delegate.speeds.back(); }

    ModelRig rig;
    RecordingPhisicDelegate delegate{rig.log};
    DeckPhisic deck;
};

}  // namespace

TEST_F(DeckPhisicTest, ConstantsLimitsAndStartingState) {
    // 33 turns a minute are 33 * 360 / 60 = 198 degrees a second, and one turn takes 60 / 33 =
    // 1.818 s.
    EXPECT_EQ(DeckPhisic::kNominalSpeed, 198.00000000000003);
    EXPECT_EQ(DeckPhisic::kRoundDuration, 1.8181818181818181);

    struct Limits {
        const char* body;
        const PhisicHandler& handler;
        double speed, accel;
    };
    // The limits are symmetric. The record has by far the highest acceleration, which lets it
    // follow a finger within a frame, while the motor is the slowest.
    for (const Limits& l :
         {Limits{"motor", *deck.motorPhisic(), 400, 50}, Limits{"platter", *deck.platePhisic(), 400, 5000},
          Limits{"record", *deck.diskPhisic(), 800, 100000}, Limits{"bullet", *deck.bulletCdPhisic(), 400, 500}}) {
        SCOPED_TRACE(l.body);
        EXPECT_EQ(l.handler.speedMax(), l.speed);
        EXPECT_EQ(l.handler.speedMin(), -l.speed);
        EXPECT_EQ(l.handler.accelMax(), l.accel);
        EXPECT_EQ(l.handler.accelMin(), -l.accel);
        EXPECT_EQ(l.handler.position(), 0.0);
        EXPECT_EQ(l.handler.speed(), 0.0);
    }

    // The smoother must hold exactly the coefficients that the filter design gives for these
    // arguments, hence the comparison without tolerance.
    float b[2], a[1];
    Orbel::Tessel::TK::Filter::MakeAnalogLowPass(b, a, 1.0f, 4.0f, 60.0f);
    EXPECT_EQ(deck.speedSmoother().b0, b[0]);
    EXPECT_EQ(deck.speedSmoother().b1, b[1]);
    EXPECT_EQ(deck.speedSmoother().a1, a[0]);

    EXPECT_EQ(deck.deckSpeed(), 1.0);
    EXPECT_EQ(deck.delegateInformedSpeed(), 0.0);
    EXPECT_EQ(deck.getNumRounds(), 0.0f);
    // The 7 is a marker: a failed read must leave the outputs untouched. On a new deck the indexes
    // 0 to 3 fail just like -1 and 4.
    float longitude = 7, degrees = 7;
    for (int cue : {0, 1, 2, 3, -1, 4})
        EXPECT_FALSE(deck.readCueLongitudeDegrees(cue, &longitude, &degrees)) << cue;
    EXPECT_EQ(longitude, 7.0f);

    // Positions are fractions of the song, limited to 0..1 before they are reported.
    deck.setPositionAndNotify(1.3f);
    deck.setPositionAndNotify(-0.2f);
    deck.setPositionAndNotify(0.25f);
    EXPECT_EQ(delegate.positions, (std::vector<float>{1.0f, 0.0f, 0.25f}));
    EXPECT_EQ(deck.engineTrackPosition(), 0.0);  // a seek is only reported
}

TEST_F(DeckPhisicTest, PlayReachesRatioOneAndThenSendsNothing) {
    play();
    double reached = -1;
    // Ends at the first exact 1.0, or after 30 frames so that a deck that never gets there fails
    // instead of hanging.
    for (int i = 0; i < 30 && reached < 0; ++i) {
        frames(1);
        if (ratio() == 1.0f)
            reached = rig.now();
    }
    // The platter needs 198 / 5000 = 0.04 s at its limit. A frame of tolerance is allowed because
    // the speed only changes on frames.
    EXPECT_NEAR(reached, 0.04, kFrame + 1e-9);
    // Strictly rising: the ratio neither repeats a value nor overshoots on the way up.
    for (std::size_t i = 1; i < delegate.speeds.size(); ++i)
        EXPECT_GT(delegate.speeds[i], delegate.speeds[i - 1]);
    EXPECT_DOUBLE_EQ(plate(), DeckPhisic::kNominalSpeed);

    const auto sent = delegate.speeds.size();
    frames(600);
    EXPECT_EQ(delegate.speeds.size(), sent);
    // The angle is not wrapped at 360, so it is about 1990 after ten seconds. The 3 degrees allow
    // for what is lost while starting.
    EXPECT_NEAR(deck.getDegrees(), 198.0 * rig.now(), 3.0);

    // A new pitch is a new ratio once the record follows: the platter's speed
    // over the pitch's nominal speed stays 1.
    deck.setSpeed(1.08f);
    frames(30);
    EXPECT_FLOAT_EQ(ratio(), 1.0f);
    EXPECT_NEAR(disk(), 1.08 * 198.0, 1e-3);
}

TEST_F(DeckPhisicTest, AStillTouchHoldsTheRecordAfterATenthOfASecond) {
    play();
    frames(30);
    ASSERT_EQ(ratio(), 1.0f);
    deck.touchBegin();
    // The delegate hears of the finger at once, well before the record is held.
    EXPECT_EQ(rig.log.take(), (std::vector<std::string>{"deckIsTouching 1"}));
    // The hold begins 0.1 s after the touch. Five frames fall short of it and the two that follow
    // pass it.
    frames(5);  // 0.083 s
    EXPECT_FALSE(deck.isTouching());
    EXPECT_TRUE(deck.isGoingToTouch());
    EXPECT_EQ(ratio(), 1.0f);
    frames(2);  // 0.117 s
    EXPECT_TRUE(deck.isTouching());
    EXPECT_FALSE(deck.isGoingToTouch());
    // 198 deg/s lost in one frame is well inside the record's 100000 deg/s².
    EXPECT_EQ(disk(), 0.0);
    EXPECT_EQ(ratio(), 0.0f);
    EXPECT_DOUBLE_EQ(plate(), DeckPhisic::kNominalSpeed);  // the platter turns on underneath

    deck.touchEnd();
    EXPECT_EQ(rig.log.take(), (std::vector<std::string>{"deckIsTouching 0"}));
    // A record that stood still differs too little from the platter for a slow pull back, so it is
    // at full speed again within two frames.
    frames(2);
    EXPECT_EQ(ratio(), 1.0f);
}

TEST_F(DeckPhisicTest, TheFirstMoveHoldsAtOnce) {
    play();
    frames(30);
    deck.touchBegin();
    // Even a move of zero degrees counts as a move and ends the waiting time.
    deck.touchMove(0.0f);
    EXPECT_TRUE(deck.isTouching());
    frames(1);
    EXPECT_EQ(ratio(), 0.0f);
}

TEST_F(DeckPhisicTest, AFastScratchIsPulledBackGently) {
    play();
    frames(30);
    deck.touchBegin();
    scratch(40, 20.0f);  // 1200 deg/s of finger, the record at its 800 limit
    EXPECT_EQ(disk(), 800.0);
    EXPECT_EQ(ratio(), 800.0f / 198.0f);
    EXPECT_TRUE(deck.statePullUp());
    deck.touchEnd();

    std::vector<double> speeds{disk()};
    // The frame limit keeps a pull that never ends from looping forever.
    while (deck.statePullUp() && speeds.size() < 200) {
        frames(1);
        speeds.push_back(disk());
    }
    ASSERT_FALSE(deck.statePullUp());
    // 600 deg/s² is 10 deg/s a frame, until within 30 deg/s of the platter.
    for (std::size_t i = 1; i < speeds.size(); ++i)
        EXPECT_NEAR(speeds[i - 1] - speeds[i], 10.0, 1e-4) << i;
    // The gap starts at 800 - 198 = 602 and shrinks by 10 a frame: 32 after 57 frames, 22 after
    // 58. The pull ends on the first frame under 30, which the last two entries show.
    EXPECT_LT(std::fabs(speeds.back() - plate()), 30.0);
    EXPECT_GE(std::fabs(speeds[speeds.size() - 2] - plate()), 30.0);
    // The remaining gap is closed in a single frame, since the gentle limit no longer applies.
    frames(1);
    EXPECT_DOUBLE_EQ(disk(), plate());
    EXPECT_FLOAT_EQ(ratio(), 1.0f);
}

TEST_F(DeckPhisicTest, ASlowScratchSnapsBack) {
    play();
    frames(30);
    deck.touchBegin();
    // 5 degrees a frame at 60 frames. This is too slow to set the pull-up state, so the record may
    // use its full acceleration on release.
    scratch(40, 5.0f);  // 300 deg/s
    EXPECT_FALSE(deck.statePullUp());
    deck.touchEnd();
    frames(1);
    EXPECT_DOUBLE_EQ(disk(), plate());
}

TEST_F(DeckPhisicTest, StoppingBrakesAndSwitchingTheMotorOffSpinsDown) {
    struct Case {
        const char* name;
        bool playOff;  // else the motor goes off
        double accel, seconds;
    };
    // The times are the platter's 198 deg/s over each rate: 198 / 1000 = 0.198 s and 198 / 20 =
    // 9.9 s.
    for (const Case& c :
         {Case{"play off brakes", true, 1000.0, 0.198}, Case{"motor off spins down", false, 20.0, 9.9}}) {
        SCOPED_TRACE(c.name);
        // A new deck for each case, on the fixture's clock and delegate.
        DeckPhisic turntable;
        turntable.setDelegate(&delegate);
        turntable.setMotorOn(true);
        turntable.setPlayOn(true);
        auto step = [&] {
            rig.step(kFrame);
            turntable.processWithTime(rig.now());
        };
        // Half a second, enough to reach full speed before the switch goes off.
        for (int i = 0; i < 30; ++i)
            step();
        if (c.playOff)
            turntable.setPlayOn(false);
        else
            turntable.setMotorOn(false);
        EXPECT_FALSE(turntable.stateGo());
        EXPECT_EQ(turntable.stateBreaking(), c.playOff);
        const double start = rig.now();
        double previous = turntable.platePhisic()->speed();
        // Waits for the record rather than the platter, and gives up after 20 s, about twice the
        // longer case.
        while (turntable.diskPhisic()->speed() > 0.0 && rig.now() - start < 20.0) {
            step();
            const double now = turntable.platePhisic()->speed();
            // Leaves out the frame in which the platter stops, because it loses only what speed
            // was left and not a full step.
            if (now > 0.0) {
                EXPECT_NEAR(previous - now, c.accel * kFrame, 1e-5);
            }
            previous = now;
        }
        EXPECT_NEAR(rig.now() - start, c.seconds, kFrame + 1e-9);
        // Braking is a passing state: it must clear itself once the deck stands still.
        EXPECT_FALSE(turntable.stateBreaking());
        EXPECT_EQ(delegate.speeds.back(), 0.0f);
    }
}

TEST_F(DeckPhisicTest, TheFingerCannotPushPastTheSongsEnds) {
    struct Case {
        double position;
        float degrees;
        int sign;  // of the ratio while scratching
    };
    // At an end, only the push that leads out of the song is blocked. At 1.0, +3 degrees gives no
    // movement while -3 turns the record backwards.
    for (const Case& c :
         {Case{0.5, 3.0f, 1}, Case{1.0, 3.0f, 0}, Case{1.0, -3.0f, -1}, Case{0.0, -3.0f, 0}, Case{0.0, 3.0f, 1}}) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", " << c.degrees << " deg a frame");
        DeckPhisic turntable;  // idle: holding it moves platter and record together
        turntable.setDelegate(&delegate);
        turntable.setPositionFromEngine(static_cast<float>(c.position));
        delegate.speeds.clear();
        turntable.touchBegin();
        for (int i = 0; i < 10; ++i) {
            turntable.touchMove(c.degrees);
            rig.step(kFrame);
            turntable.processWithTime(rig.now());
        }
        const double speed = turntable.diskPhisic()->speed();
        // Gives 1, 0 or -1 for the direction, so the case does not depend on the exact speed.
        EXPECT_EQ((speed > 0) - (speed < 0), c.sign);
        EXPECT_EQ(turntable.diskPhisic()->speed(), turntable.platePhisic()->speed());
    }
}

TEST_F(DeckPhisicTest, TheRatioStaysWithinTenAndPitchZeroGivesZero) {
    play();
    deck.setSpeed(0.1f);
    // The middle of the song leaves room for both scratches, so neither end stops the record.
    deck.setPositionFromEngine(0.5f);
    frames(30);
    deck.touchBegin();
    scratch(40, 20.0f);
    EXPECT_EQ(disk(), 800.0);  // 800 / 198 / 0.1 would be 40
    EXPECT_EQ(ratio(), 10.0f);
    // The same limit holds backwards: -800 / 198 / 0.1 is cut to -10.
    scratch(60, -20.0f);
    EXPECT_EQ(disk(), -800.0);
    EXPECT_EQ(ratio(), -10.0f);
    for (float r : delegate.speeds)
        EXPECT_LE(std::fabs(r), 10.0f);

    // The ratio divides by the pitch, so zero needs its own answer: the record still turns under
    // the finger, but the ratio sent is 0.
    deck.setSpeed(0.0f);
    scratch(5, 20.0f);
    EXPECT_NE(disk(), 0.0);
    EXPECT_EQ(ratio(), 0.0f);
}

TEST_F(DeckPhisicTest, AGapARepeatedTimeOrTimeGoingBackChangesOnlyTheStoredTime) {
    struct Case {
        const char* name;
        double shift;  // from the last step's time
    };
    for (const Case& c : {Case{"gap over 1 s", 1.5}, Case{"repeated time", 0.0}, Case{"time going back", -0.5}}) {
        SCOPED_TRACE(c.name);
        DeckPhisic turntable;
        turntable.setDelegate(&delegate);
        turntable.setMotorOn(true);
        turntable.setPlayOn(true);
        // This test counts its own time instead of stepping the rig, so it can repeat a time or go
        // back.
        double t = rig.now();
        for (int i = 0; i < 30; ++i)
            turntable.processWithTime(t += kFrame);
        // The platter must be changing speed here. At a steady speed, a step taken by mistake
        // would not show in the platter's speed.
        turntable.setMotorOn(false);  // spinning down at 20 deg/s²
        for (int i = 0; i < 3; ++i)
            turntable.processWithTime(t += kFrame);
        const auto sent = delegate.speeds.size();
        // Collects the positions and speeds, the touch position, the smoother's memory and the
        // pull-up state, so a skipped step can be compared as a whole.
        auto state = [&] {
            const auto& s = turntable.speedSmoother();
            return std::vector<double>{turntable.diskPhisic()->position(),
                                       turntable.diskPhisic()->speed(),
                                       turntable.platePhisic()->position(),
                                       turntable.platePhisic()->speed(),
                                       turntable.bulletCdPhisic()->position(),
                                       turntable.bulletCdPhisic()->speed(),
                                       turntable.absolutePositionOnTouchPrevious(),
                                       s.x1,
                                       s.y1,
                                       double(turntable.statePullUp())};
        };
        const auto before = state();
        turntable.processWithTime(t += c.shift);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(turntable.animTimePrevious(), t);
        EXPECT_EQ(delegate.speeds.size(), sent);
        // The next step works from the new time: one frame's worth of turning.
        const double plateSpeed = turntable.platePhisic()->speed();
        // If the old time were still stored, the elapsed time would be wrong by the shift. One
        // frame at 20 deg/s² takes off 0.33 deg/s.
        turntable.processWithTime(t + kFrame);
        EXPECT_NEAR(plateSpeed - turntable.platePhisic()->speed(), 20.0 * kFrame, 1e-9);
    }
}

TEST_F(DeckPhisicTest, ANonFiniteFingerStepIsIgnored) {
    play();
    frames(30);
    deck.touchBegin();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        deck.touchMove(bad);
        // Three frames are 0.05 s, less than the 0.1 s after which a still finger holds the
        // record. So isTouching below can only be true if a bad move was counted.
        frames(1);
    }
    EXPECT_EQ(deck.absolutePositionOnTouch(), 0.0);
    EXPECT_FALSE(deck.isTouching());  // ignored: it did not count as the first move
    scratch(20, 5.0f);
    // The smoother feeds on its own last output, so a NaN that got in once would stay there for
    // good.
    EXPECT_TRUE(std::isfinite(deck.speedSmoother().y1));
    for (float r : delegate.speeds)
        EXPECT_TRUE(std::isfinite(r));
    EXPECT_GT(ratio(), 0.0f);
}

TEST_F(DeckPhisicTest, RoundsCuesAndDrawingPositions) {
    deck.setDurationSeconds(60.0);  // 33 turns
    EXPECT_FLOAT_EQ(deck.getNumRounds(), 33.0f);
    deck.setCuePosition(2, 0.5f);
    float longitude = 0, degrees = 0;
    // 0.5 of 33 turns is 16.5: the longitude is that of the 16 whole turns, and the half turn left
    // over is the 180 degrees.
    ASSERT_TRUE(deck.readCueLongitudeDegrees(2, &longitude, &degrees));
    EXPECT_FLOAT_EQ(longitude, 16.0f / 33.0f);
    EXPECT_FLOAT_EQ(degrees, 180.0f);

    deck.setMotorOn(true);
    deck.setPositionFromEngine(0.5f);
    // One turn is 1 / 33 of this song. The new position goes to the delegate, and the motor stays
    // on while it lies inside the song.
    deck.incrementRounds(-1);
    EXPECT_FLOAT_EQ(delegate.positions.back(), 0.5f - 1.0f / 33.0f);
    EXPECT_TRUE(deck.motorOn());
    deck.setPositionFromEngine(0.99f);
    // 0.99 + 1 / 33 is past the end, so the position is cut to 1.0, the motor goes off and the
    // delegate is told.
    deck.incrementRounds(1);
    EXPECT_EQ(delegate.positions.back(), 1.0f);
    EXPECT_FALSE(deck.motorOn());
    EXPECT_EQ(rig.log.take(), (std::vector<std::string>{"deckWasStopped"}));
    deck.incrementRounds(1);  // the motor is already off: no second stop
    EXPECT_TRUE(rig.log.lines().empty());

    deck.setDegrees(90.0f);
    deck.setPositionFromEngine(0.25f);
    double disk = 0, arm = 0;
    // Outputs that are not wanted may be null. The record's angle and the arm's place in the song
    // are set separately and do not change each other.
    deck.absolutePositionDeckPositionArmPositionBulletCdPosition(&disk, nullptr, &arm, nullptr);
    EXPECT_EQ(disk, 90.0);
    EXPECT_EQ(arm, 0.25);
    EXPECT_EQ(deck.getPosition(), 0.25f);
}

// Traces one body through several steps, so each expected value builds on the one before.
TEST(PhisicHandler, ReachSpeedKeepsToTheLimits) {
    PhisicHandler body;
    body.setSpeedAbsolute(100.0);
    body.setAccelAbsolute(600.0);
    body.reachSpeedDelta(1000.0, 0.1);  // 60 deg/s more at most
    // The position moves with the speed reached at the end of the step: 60 * 0.1 = 6.
    EXPECT_DOUBLE_EQ(body.speed(), 60.0);
    EXPECT_DOUBLE_EQ(body.lastPositionIncrement(), 6.0);
    // This acceleration would allow 500 more, so the limit of 100 is what stops it. The position
    // goes from 6 to 16.
    body.reachSpeedWithAccelDelta(1000.0, 5000.0, 0.1);  // the speed limit still holds
    EXPECT_DOUBLE_EQ(body.speed(), 100.0);
    EXPECT_DOUBLE_EQ(body.position(), 16.0);
    // The acceleration passed in replaces the body's own: 1000 * 0.1 takes off all 100, where the
    // 600 set above would leave 40.
    body.reachSpeedWithAccelDelta(-1000.0, 1000.0, 0.1);
    EXPECT_DOUBLE_EQ(body.speed(), 0.0);
    // Shifts the position alone, from 16 to -4, without giving the body any speed.
    body.positionIncrement(-20.0);
    EXPECT_DOUBLE_EQ(body.position(), -4.0);
    EXPECT_DOUBLE_EQ(body.speed(), 0.0);
}
