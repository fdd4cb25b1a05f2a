/*
 * Exercises battery readings taken from a folder tree in the style of Linux power supplies, with
 * one subfolder per supply holding small text files. The fixture writes such a tree into a
 * temporary folder, and the listener collects pairs of charging flag and level. A delegate is told
 * the state as soon as it is set, and after that only when a poll on the test clock finds a
 * change.
 */
#include "foundation/utilities/NXBattery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "support/TempFolder.h"

using platform::runloop::RunLoop;
using platform::runloop::TestClock;

namespace {

struct Listener : NXBatteryDelegate {
    std::vector<std::pair<bool, float>> heard;
    void batteryIsChargingWithLevel(bool charging, float level) override { heard.emplace_back(charging, level); }
};

struct NXBatteryTest : ::testing::Test {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RunLoop loop{clock};
    orbel::test::TempFolder root{"battery"};

    // A power supply folder; a missing text leaves its file out.
    void supply(const std::string& name, std::optional<std::string> type, std::optional<std::string> status,
                std::optional<std::string> capacity) {
        auto dir = root.path() / name;
        std::filesystem::create_directories(dir);
        // Without a text, a file from an earlier call is removed, so calling supply() again with
        // the same name replaces the whole state. The table of cases relies on this, as it reuses
        // BAT0.
        auto put = [&](const char* leaf, const std::optional<std::string>& text) {
            if (text)
                std::ofstream(dir / leaf) << *text;
            else
                std::filesystem::remove(dir / leaf);
        };
        put("type", type);
        put("status", status);
        put("capacity", capacity);
    }
};

}  // namespace

TEST_F(NXBatteryTest, DelegateHearsTheFixtureAtOnce) {
    struct Case {
        const char* what;
        std::optional<std::string> status, capacity;
        bool charging;
        float level;
    };
    // Status and capacity must both be usable; otherwise the answer is not charging at level 1.
    // "Charging" with "lots" therefore gives false and 1.0, whereas "-1" is a number and is raised
    // to 0. A full battery does not count as charging.
    const Case cases[] = {
        {"charging", "Charging\n", "55\n", true, 0.55f},
        {"full", "Full\n", "100\n", false, 1.0f},
        {"discharging", "Discharging\n", "30\n", false, 0.30f},
        {"negative level", "Discharging\n", "-1\n", false, 0.0f},
        {"unknown state", "Unknown\n", "40\n", false, 1.0f},
        {"missing capacity", "Charging\n", std::nullopt, false, 1.0f},
        {"empty capacity", "Charging\n", "", false, 1.0f},
        {"text capacity", "Charging\n", "lots\n", false, 1.0f},
        {"missing status", std::nullopt, "50\n", false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        supply("BAT0", "Battery\n", c.status, c.capacity);
        // A new object for each case, so its first report belongs to the files just written.
        NXBattery battery(root.path());
        auto listener = std::make_shared<Listener>();
        battery.setDelegate(listener);
        // The clock has not moved, so this report came from within setDelegate.
        ASSERT_EQ(listener->heard.size(), 1u);
        EXPECT_EQ(listener->heard[0].first, c.charging);
        EXPECT_FLOAT_EQ(listener->heard[0].second, c.level);
    }
}

TEST_F(NXBatteryTest, NoBatteryIsUnknownAndMainsSuppliesAreSkipped) {
    // A folder that does not exist gives the same answer as an unreadable battery, not an error.
    NXBattery none(root.path() / "absent");
    auto listener = std::make_shared<Listener>();
    none.setDelegate(listener);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0], std::make_pair(false, 1.0f));

    // This supply has neither status nor capacity. It has to be passed over by its type, whichever
    // of the two folders is listed first.
    supply("AC", "Mains\n", std::nullopt, std::nullopt);
    supply("BAT1", "Battery\n", "Charging\n", "20\n");
    EXPECT_EQ(NXBattery::read(root.path()).state, NXBattery::Charging);
}

TEST_F(NXBatteryTest, ChangesAreHeardEveryThirtySecondsUntilTheDelegateGoes) {
    supply("BAT0", "Battery\n", "Discharging\n", "80\n");
    NXBattery battery(root.path());
    auto listener = std::make_shared<Listener>();
    battery.setDelegate(listener);
    clock->advance(NXBattery::kPollSeconds);
    EXPECT_EQ(listener->heard.size(), 1u) << "nothing changed";
    // Written just after a poll, so the change stays unnoticed until the next one: nothing one
    // second before it, then a single report for both new values.
    supply("BAT0", "Battery\n", "Charging\n", "81\n");
    clock->advance(NXBattery::kPollSeconds - 1);
    EXPECT_EQ(listener->heard.size(), 1u);
    clock->advance(1);
    ASSERT_EQ(listener->heard.size(), 2u);
    EXPECT_EQ(listener->heard[1], std::make_pair(true, 0.81f));

    // Removing the delegate ends the polling. The files change once more, and two further
    // intervals would be enough to notice it.
    battery.setDelegate(nullptr);
    EXPECT_FALSE(battery.isMonitoring());
    supply("BAT0", "Battery\n", "Full\n", "100\n");
    clock->advance(NXBattery::kPollSeconds * 2);
    EXPECT_EQ(listener->heard.size(), 2u);
}
