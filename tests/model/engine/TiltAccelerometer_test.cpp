// The tilt reader on its own, and the mixer model that lets it drive the
// auto-wah's Y on the decks that ask for it.

#include "model/engine/TiltAccelerometer.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/support/CenterRig.h"
#include "tessel/zenta/autowah/AutoWah.h"
#include "tessel/zenta/engine/FXSection.h"

using model_test::CallLog;
using model_test::CenterRig;
using model_test::DeckDelegateDouble;
using model_test::TiltDouble;
using Lines = std::vector<std::string>;

namespace {

// Keeps every value in order, so a test can check how many were sent as well as the last one.
struct ValueLog : TiltAccelerometerDelegate {
    void onTiltAccelerometerChangedValue(float value) override { values.push_back(value); }
    std::vector<float> values;
};

// The members are built in this order: the source needs the log, and the reader needs both the
// source and the status bar. Both are shared with the reader, so a test can move them while it
// listens.
struct TiltRig {
    CallLog log;
    std::shared_ptr<TiltDouble> source = std::make_shared<TiltDouble>(log);
    std::shared_ptr<StatusBarOrientation> statusBar = std::make_shared<StatusBarOrientation>();
    TiltAccelerometer tilt{source, statusBar};
    ValueLog delegate;
};

}  // namespace

TEST(TiltAccelerometer, ADelegateRunsTheReadingsAndFollowsTheStatusBar) {
    TiltRig r;
    // Without a delegate the reader does not follow the bar, so its own orientation stays 1 until
    // one is set.
    r.statusBar->willChangeTo(3);
    EXPECT_FALSE(r.source->running());
    EXPECT_EQ(r.tilt.currentOrientation(), 1);

    r.tilt.setDelegate(&r.delegate);
    // Setting the same delegate again must not start the readings twice; the log below holds one
    // start.
    r.tilt.setDelegate(&r.delegate);
    EXPECT_EQ(r.log.take(), (Lines{"tilt.startUpdates 0.04"}));
    // Setting the delegate also fetches the orientation that the bar took on earlier.
    EXPECT_EQ(r.tilt.currentOrientation(), 3);
    r.statusBar->willChangeTo(2);
    EXPECT_EQ(r.tilt.currentOrientation(), 2);

    r.tilt.setDelegate(nullptr);
    EXPECT_EQ(r.log.take(), (Lines{"tilt.stopUpdates"}));
    EXPECT_FALSE(r.source->running());
    // Once the delegate is gone the bar is no longer followed, and the last orientation, 2, stays.
    r.statusBar->willChangeTo(4);
    EXPECT_EQ(r.tilt.currentOrientation(), 2);
    r.tilt.setDelegate(nullptr);
    EXPECT_TRUE(r.log.take().empty());

    // Without services there is nothing to read and the bar stays portrait.
    TiltAccelerometer bare(nullptr, nullptr);
    bare.setCurrentOrientation(4);
    bare.setDelegate(&r.delegate);
    EXPECT_EQ(bare.currentOrientation(), 1);
    bare.setDelegate(nullptr);
}

// For y = 0.35 upright the target is 1 - (0.7 - 0.2) = 0.5, and half the way from 0 gives 0.25.
// Orientations 1 and 2 read y, 3 and 4 read x, and 5 behaves as if held flat, whatever the axes
// say.
TEST(TiltAccelerometer, ReadsTheAxisUpTheScreenAndHalvesTheWayToEachReading) {
    struct Case {
        int orientation;
        double x, y;
        float expected;  // the first value from 0
    };
    // 1 - (2|a| - 0.2), limited to 0..1, then halfway from 0.
    const Case cases[] = {
        {1, 0.0, 0.35, 0.25f},  {2, 0.0, -0.35, 0.25f}, {1, 0.35, 0.0, 0.5f}, {3, 0.35, 0.0, 0.25f},
        {4, -0.35, 0.9, 0.25f}, {3, 0.0, 0.35, 0.5f},   {5, 0.9, 0.9, 0.5f},  {1, 0.0, 0.6, 0.0f},
        {1, 0.0, 2.0, 0.0f},    {1, 0.0, 0.05, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " x " << c.x << " y " << c.y);
        // A new rig for each case, because the value is smoothed and would otherwise start from
        // the previous result.
        TiltRig r;
        r.statusBar->willChangeTo(c.orientation);
        r.tilt.setDelegate(&r.delegate);
        ASSERT_TRUE(r.source->move(c.x, c.y, -1.0));
        EXPECT_FLOAT_EQ(r.tilt.currentValue(), c.expected);
        // An unchanged value is not sent.
        EXPECT_EQ(r.delegate.values, c.expected == 0.0f ? std::vector<float>{} : std::vector<float>{c.expected});
    }
}

TEST(TiltAccelerometer, SettlesAtOneHeldFlatAndAtZeroTiltedFully) {
    TiltRig r;
    r.tilt.setDelegate(&r.delegate);
    // Both readings are within 0.1 of flat, so the target is 1 each time, and repeated halving
    // ends at exactly 1.0f through float rounding.
    for (int i = 0; i < 100; ++i)
        r.source->move(0.0, i % 2 ? 0.1 : -0.05, -1.0);
    EXPECT_EQ(r.tilt.currentValue(), 1.0f);
    const auto sent = r.delegate.values.size();
    // At rest the same reading changes nothing, so nothing more is sent.
    r.source->move(0.0, 0.1, -1.0);
    EXPECT_EQ(r.delegate.values.size(), sent);
    EXPECT_EQ(r.delegate.values.back(), 1.0f);

    // Both readings are 0.6 or more from flat, so the target is 0. Halving alone takes a float
    // about 150 steps to run out of values, hence the larger count.
    for (int i = 0; i < 400; ++i)
        r.source->move(0.0, i % 2 ? 0.6 : -0.9, -1.0);
    EXPECT_EQ(r.tilt.currentValue(), 0.0f);
    EXPECT_EQ(r.delegate.values.back(), 0.0f);
}

TEST(TiltAccelerometer, TheAutoWahInTiltModeTakesItsYFromTheTilt) {
    CenterRig r;
    AppEngine& engine = *r.engine;
    AppEngineDeck& a = r.deckA();
    AppEngineDeck& b = r.deckB();
    DeckDelegateDouble delegateA(r.rig.log, "A");
    DeckDelegateDouble delegateB(r.rig.log, "B");
    a.setDelegate(&delegateA);
    b.setDelegate(&delegateB);
    // Deck B has the same effect but not the tilt mode, so it shows that the tilt leaves other
    // decks alone.
    b.setEffectSelected(10);
    b.setEffectParameterXAndY(0.5f, 0.3f);
    a.setEffectSelected(10);
    a.setEffectEnabled(true);
    a.setEffectParameterXAndY(0.5f, 0.3f);
    EXPECT_FALSE(r.rig.tilt->running());
    EXPECT_EQ(engine.tiltAccelerometer().delegate(), nullptr);
    r.take();

    a.setEffectParameterMode(1);
    EXPECT_TRUE(a.needsAccelerometer());
    EXPECT_FALSE(b.needsAccelerometer());
    // The engine itself listens to the tilt and passes the value to the decks that need it.
    EXPECT_EQ(engine.tiltAccelerometer().delegate(), &engine);
    EXPECT_EQ(r.take("tilt"), (Lines{"tilt.startUpdates 0.04"}));

    // The target is 0.5 and the value starts at 0, so Y becomes 0.25 while X keeps its 0.5.
    ASSERT_TRUE(r.rig.tilt->move(0.0, 0.35, -1.0));
    EXPECT_FLOAT_EQ(a.effectParameterY(), 0.25f);
    EXPECT_EQ(a.effectParameterX(), 0.5f);
    EXPECT_EQ(b.effectParameterY(), 0.3f);
    EXPECT_EQ(r.take(), (Lines{"A.effectUpdatedXY 0.500000 0.250000"}));
    // Reaches through the deck's effect chain to the auto-wah module, to see that Y arrived in the
    // sound processing and not just in the model.
    auto& wah = *dynamic_cast<Orbel::Tessel::FX::Zenta::Engine::ProxyImpl<Orbel::Tessel::FX::Zenta::AutoWah::Stereo>*>(
                     a.deckFxSection()->mChain[Orbel::Tessel::FX::Zenta::Engine::FXSection::kFXAutoWah].pProxy.get())
                     ->pModule;
    EXPECT_FLOAT_EQ(wah.mDepth, 0.25f);

    // Landscape reads the other axis.
    r.rig.statusBar->willChangeTo(3);
    // Now x counts, and it is 0, so the target is 1: 0.25 + 0.75 / 2 = 0.625.
    r.rig.tilt->move(0.0, 0.35, -1.0);
    EXPECT_FLOAT_EQ(a.effectParameterY(), 0.625f);

    // Leaving TILT, or the auto-wah, stops the readings once no deck needs them.
    b.setEffectParameterMode(1);
    // B enters the tilt mode before A leaves it, so there is always a deck that needs the
    // readings.
    a.setEffectParameterMode(0);
    EXPECT_TRUE(r.rig.tilt->running());
    // The smoothed value belongs to the reader, not to a deck. B therefore goes on from A's 0.625:
    // halfway to 0.5 is 0.5625.
    r.rig.tilt->move(0.35, 0.0, -1.0);
    EXPECT_EQ(a.effectParameterY(), 0.625f);
    EXPECT_FLOAT_EQ(b.effectParameterY(), 0.5625f);
    // The mode stays 1 while another effect is selected, which is why choosing the auto-wah again
    // restarts the readings by itself.
    b.setEffectSelected(9);
    EXPECT_FALSE(r.rig.tilt->running());
    EXPECT_EQ(engine.tiltAccelerometer().delegate(), nullptr);
    b.setEffectSelected(10);
    EXPECT_TRUE(r.rig.tilt->running());
    // The doubles are declared after the rig and so are destroyed before it; the decks must not
    // keep pointers to them.
    a.setDelegate(nullptr);
    b.setDelegate(nullptr);
}
