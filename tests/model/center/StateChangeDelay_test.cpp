/*
 * Runs a StateChangeDelay on a ModelRig's clock and checks when its output follows its input. A
 * helper joins a delay to a watcher, which the delay calls through its out-changed action and
 * which stores the elapsed time and the output at that moment. The table test feeds timed inputs,
 * steps the rig well past the longest wait and compares the stored calls with the expected ones.
 * The last test takes away the delay or the watcher while a change is pending.
 */
#include "model/center/StateChangeDelay.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "model/support/ModelRig.h"

using model_test::ModelRig;

namespace {

using Timeline = std::vector<std::pair<double, bool>>;  // seconds, value

struct Watcher {
    const StateChangeDelay* delay = nullptr;
    const ModelRig* rig = nullptr;
    double start = 0.0;
    Timeline changes;  // when outChanged ran, and the output then
    void outChanged() { changes.push_back({rig->now() - start, delay->outValue()}); }
};

// A touch-state debouncer (0.3 s on, 2.0 s off) reporting to a watcher.
struct Debounced {
    // Zero time for the watcher is taken here, so run() must follow at the same rig time for input
    // and output times to share one origin.
    explicit Debounced(const ModelRig& rig) {
        delay->setDelayTimeToOn(0.3);
        delay->setDelayTimeToOff(2.0);
        watcher->delay = delay.get();
        watcher->rig = &rig;
        watcher->start = rig.now();
        delay->setOutChanged(NXTargetAction::createWithTargetWithAction(watcher, &Watcher::outChanged));
    }
    std::unique_ptr<StateChangeDelay> delay = std::make_unique<StateChangeDelay>();
    std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();
};

struct StateChangeDelayTest : ::testing::Test {
    // Sets the inputs at their times from now, then runs for 10 s.
    void run(Debounced& d, const Timeline& inputs) {
        const double start = rig.now();
        for (const auto& [at, value] : inputs) {
            // The rig steps by an amount, not to a time: inputs at 1.0 and 1.2 step by 1.0 and
            // then 0.2, so they must be listed in ascending order.
            rig.step(start + at - rig.now());
            d.delay->setInValue(value);
        }
        rig.step(start + 10.0 - rig.now());
    }
    ModelRig rig;
};

}  // namespace

TEST_F(StateChangeDelayTest, StartsOffWithNothingPending) {
    StateChangeDelay delay;
    EXPECT_FALSE(delay.inValue());
    EXPECT_FALSE(delay.outValue());
    EXPECT_FALSE(delay.timer()->isRunning());
    delay.tick();  // input and output agree: nothing to do
    EXPECT_FALSE(delay.outValue());
}

TEST_F(StateChangeDelayTest, TheOutputFollowsOnlyAfterTheWholeDelay) {
    struct Case {
        const char* name;
        Timeline inputs;
        Timeline changes;
        bool finalOut;
    };
    // Expected times are input time plus delay: 1.25 + 0.3 = 1.55 for the new press, 2.0 + 2.0 =
    // 4.0 for off.
    const std::vector<Case> cases{
        {"on after 0.3 s", {{1.0, true}}, {{1.3, true}}, true},
        {"a bounce back cancels", {{1.0, true}, {1.2, false}}, {}, false},
        {"on again while pending does not restart", {{1.0, true}, {1.2, true}}, {{1.3, true}}, true},
        {"off after 2.0 s", {{1.0, true}, {2.0, false}}, {{1.3, true}, {4.0, false}}, false},
        {"off bounced back on stays on", {{1.0, true}, {2.0, false}, {3.9, true}}, {{1.3, true}}, true},
        {"a new press after a bounce waits anew", {{1.0, true}, {1.2, false}, {1.25, true}}, {{1.55, true}}, true},
        {"off while off does nothing", {{1.0, false}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debounced d(rig);
        run(d, c.inputs);
        const Timeline& got = d.watcher->changes;
        ASSERT_EQ(got.size(), c.changes.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.changes[i].first, 1e-6) << i;
            EXPECT_EQ(got[i].second, c.changes[i].second) << i;
        }
        EXPECT_EQ(d.delay->outValue(), c.finalOut);
        EXPECT_FALSE(d.delay->timer()->isRunning());
    }
}

TEST_F(StateChangeDelayTest, NothingFiresForADestroyedDelayOrAGoneTarget) {
    Debounced gone(rig);
    gone.delay->setInValue(true);
    // This second owner keeps the record readable after the delay is gone.
    auto watcher = gone.watcher;
    gone.delay.reset();  // destroyed while its change is pending
    rig.step(1.0);
    EXPECT_TRUE(watcher->changes.empty());

    Debounced orphan(rig);
    std::weak_ptr<Watcher> alive = orphan.watcher;
    orphan.delay->setInValue(true);
    orphan.watcher.reset();
    EXPECT_TRUE(alive.expired());  // the record does not keep its target
    rig.step(1.0);
    // The output still turns on after 0.3 s although nobody is left to be told.
    EXPECT_TRUE(orphan.delay->outValue());
}
