// The desktop route source over a private sound server: a real change of
// the default input reaches the notifier's delegate on the main run loop.

#include <gtest/gtest.h>

#include <cstdlib>

#include "model/route/BuiltInRouteNotifier.h"
#include "model/support/CountingDelegates.h"
#include "model/route/MonitoredInputRoute.h"
#include "model/support/ModelRig.h"
#include "platform/audio/DummyPulse.h"

// Needs a sound server that can be started for the test, and is skipped with the reason when there
// is none.
TEST(MonitoredInputRoute, ARouteChangeOfTheSoundServerReachesTheDelegate) {
    model_test::ModelRig rig;
    audio_test::DummyPulseServer server;
    if (server.Absent())
        GTEST_SKIP() << "no dummy sound server: " << *server.Absent();

    auto source = std::make_shared<MonitoredInputRoute>();
    EXPECT_EQ(source->currentRouteName(), "Speaker");
    BuiltInRouteNotifier notifier(source);
    notifier.setWantsToUseBuiltInInput(true);
    EXPECT_EQ(notifier.builtInRouteString(), "Input: None");
    model_test::CountingRouteDelegate delegate;
    notifier.setDelegate(&delegate);

    // The new source changes nothing by itself to wait for; making it the default in the next step
    // is what moves the route to the microphone.
    ASSERT_TRUE(server.Control({"load-module", "module-null-source", "source_name=mic"}));
    ASSERT_TRUE(server.Control({"set-default-source", "mic"}));
    // The news comes from another process, so the main loop is run until the text changes, for at
    // most ten seconds.
    ASSERT_TRUE(rig.pumpUntil([&] { return notifier.builtInRouteString() == "Input: Built-in microphone"; }, 10.0));
    // At least one, because the server may report a single switch in several steps.
    EXPECT_GE(delegate.changes, 1);

    // Without a delegate no change is told.
    notifier.setDelegate(nullptr);
    const int told = delegate.changes;
    ASSERT_TRUE(server.Control({"set-default-source", "speaker.monitor"}));
    // Asks the source and not the notifier, which no longer follows changes once its delegate is
    // gone.
    ASSERT_TRUE(rig.pumpUntil([&] { return source->currentRouteName() == "Speaker"; }, 10.0));
    // The condition is never true, so this runs the loop for a further 0.2 seconds and gives a
    // late call the chance to show itself.
    rig.pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(delegate.changes, told);
}

TEST(MonitoredInputRoute, WithoutASoundServerNoRouteIsDetected) {
    model_test::ModelRig rig;
    const char* old = std::getenv("PULSE_SERVER");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("PULSE_SERVER", ("unix:" + (rig.home.path() / "no-server").string()).c_str(), 1);
    {
        auto source = std::make_shared<MonitoredInputRoute>();
        EXPECT_EQ(source->currentRouteName(), std::nullopt);
        BuiltInRouteNotifier notifier(source);
        EXPECT_EQ(notifier.readCurrentRouteValue(), "NoAudioRouteDetected");
        EXPECT_EQ(notifier.builtInRouteString(), "Input: Unsupported");
    }
    // A variable that was unset must be unset again, not left empty, so that later tests in this
    // process see the environment they started with.
    if (old)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}
