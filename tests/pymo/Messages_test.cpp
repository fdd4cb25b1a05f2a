/*
 * Pins the wording that status codes and elapsed times are turned into, the times both from given
 * seconds and from a real scope with captured stdout.
 */
#include <gtest/gtest.h>

#include "pymo/ScopedTimeEvaluation.h"
#include "pymo/Status.h"

TEST(StatusText, FourCharacterCodeDecimalOrHex) {
    struct Case {
        std::int32_t status;
        char const* text;
    };
    // 199999 and 200000 straddle the switch from decimal to hex.
    for (Case c : {Case{0x77686174, "'what'"}, Case{-50, "-50"}, Case{199999, "199999"}, Case{-199999, "-199999"},
                   Case{200000, "0x30d40"}, Case{-1094995529, "0xbebbb1b7"}, Case{0x7F000001, "0x7f000001"}})
        EXPECT_EQ(Pymo::StatusText(c.status), c.text) << c.status;
}

TEST(ScopedTimeEvaluation, PrintsMinutesSecondsAndMilliseconds) {
    EXPECT_EQ(Pymo::ScopedTimeEvaluation::EvaluatedText("load", 75.5), "Evaluated load time 01:15.500\n");
    // 12.9 ms must print as 012: the milliseconds are cut off, not rounded.
    EXPECT_EQ(Pymo::ScopedTimeEvaluation::EvaluatedText("x", 0.0129), "Evaluated x time 00:00.012\n");
    testing::internal::CaptureStdout();
    { Pymo::ScopedTimeEvaluation scope("scan"); }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Start scoped evaluation for scan\nEvaluated scan time 00:00.0", 0), 0u) << out;
}
