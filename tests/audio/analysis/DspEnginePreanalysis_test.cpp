/*
 * Checks the beat file as text and as data: its exact form, a round trip through saving and
 * loading, the refusal of damaged files and the reading of the tempo. Files are either saved by
 * the class itself or put together from strings, so that one part at a time can be made wrong. Two
 * policies meet here: a fault in the structure, count or beats rejects the whole file, while an
 * unusable tempo only reads as zero. A rejected load must leave the earlier contents in place.
 */
#include "audio/analysis/DspEnginePreanalysis.h"

#include <gtest/gtest.h>

#include <fstream>

#include "AnalysisSongs.h"
#include "support/TempFolder.h"
#include "platform/files/TestLocale.h"

namespace {

using orbel::test::TempFolder;
using orbel::test::analysis::ReadText;

void WriteText(std::filesystem::path const& path, std::string const& text) {
    // The temporary stream is closed when the statement ends, so a Load that follows sees the
    // complete text.
    std::ofstream(path, std::ios::binary) << text;
}

// Tempo, count and list are passed as text, not numbers, so that malformed values can be put in.
// The list is used as given, including the space each beat must end with.
std::string File(std::string const& bpm, std::string const& count, std::string const& list, int version = 4) {
    return "<preanalysis><version>" + std::to_string(version) + "</version><BPM>" + bpm + "</BPM><beats><count>" +
           count + "</count><list>" + list + "</list></beats></preanalysis>";
}

TEST(DspEnginePreanalysis, WritesTheBeatFileOnOneLine) {
    TempFolder dir{"analysis"};
    DspEnginePreanalysis grid;
    std::vector<int> beats = {1000, 23000, 45000};
    grid.LoadBeats(120.5f, beats);
    ASSERT_TRUE(grid.Save((dir.path() / "a.b").c_str()));
    // The tempo has six decimals and the space follows the last beat too; there is no line break
    // at the end.
    EXPECT_EQ(ReadText(dir.path() / "a.b"),
              "<preanalysis><version>4</version><BPM>120.500000</BPM><beats><count>3</count>"
              "<list>1000 23000 45000 </list></beats></preanalysis>");

    std::vector<int> none;
    // The same object is loaded again, so a count of 0 shows that new beats replace the old three
    // instead of joining them.
    grid.LoadBeats(120.0f, none);
    ASSERT_TRUE(grid.Save((dir.path() / "b.b").c_str()));
    EXPECT_EQ(ReadText(dir.path() / "b.b"), File("120.000000", "0", ""));

    // Save does not create the folder; it reports the failure through its result.
    EXPECT_FALSE(grid.Save((dir.path() / "no-such-folder" / "c.b").c_str()));
}

TEST(DspEnginePreanalysis, ReadsWhatItWrote) {
    TempFolder dir{"analysis"};
    DspEnginePreanalysis out;
    // The values cover the first frame, 0, and one close to the 32-bit limit of 2147483647.
    std::vector<int> beats = {0, 22050, 44100, 2000000000};
    out.LoadBeats(97.25f, beats);
    ASSERT_TRUE(out.Save((dir.path() / "a.b").c_str()));

    DspEnginePreanalysis in;
    ASSERT_TRUE(in.Load((dir.path() / "a.b").c_str()));
    EXPECT_EQ(in.mBeats, (std::vector<std::int32_t>{0, 22050, 44100, 2000000000}));
    EXPECT_FLOAT_EQ(in.mBPM, 97.25f);

    WriteText(dir.path() / "empty.b", File("120.000000", "0", ""));
    // This object still holds four beats from the load above, so an empty list must clear them.
    ASSERT_TRUE(in.Load((dir.path() / "empty.b").c_str()));
    EXPECT_TRUE(in.mBeats.empty());
    EXPECT_FLOAT_EQ(in.mBPM, 120.0f);
}

TEST(DspEnginePreanalysis, BadFilesAreRejectedAndChangeNothing) {
    struct Case {
        char const* why;
        std::string text;
    };
    // Count and list must agree in both directions, so a cut or extended list is noticed. A count
    // of 2147483647 with an empty list has to be refused as a mismatch, and 99999999999 does not
    // fit a 32-bit beat.
    Case const cases[] = {
        {"other version", File("120.0", "2", "10 20 ", 3)},
        {"no preanalysis element", "<beats><count>1</count><list>10 </list></beats>"},
        {"count above the list", File("120.0", "5", "10 20 ")},
        {"count below the list", File("120.0", "2", "10 20 30 ")},
        {"negative count", File("120.0", "-1", "")},
        {"absurd count", File("120.0", "2147483647", "")},
        {"not a number in the list", File("120.0", "2", "10 x2 ")},
        {"empty piece", File("120.0", "2", "10  ")},
        {"list not ended by a space", File("120.0", "2", "10 20")},
        {"beat beyond a frame index", File("120.0", "1", "99999999999 ")},
        {"empty file", ""},
    };
    TempFolder dir{"analysis"};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.why);
        DspEnginePreanalysis grid;
        std::vector<int> kept = {7, 8};
        // Each case starts from known beats and tempo. The faults lie at different depths in the
        // file, so a Load that stored values while still parsing would change one of them.
        grid.LoadBeats(88.0f, kept);
        WriteText(dir.path() / "bad.b", c.text);
        EXPECT_FALSE(grid.Load((dir.path() / "bad.b").c_str()));
        EXPECT_EQ(grid.mBeats, (std::vector<std::int32_t>{7, 8}));
        EXPECT_FLOAT_EQ(grid.mBPM, 88.0f);
    }
    DspEnginePreanalysis grid;
    EXPECT_FALSE(grid.Load((dir.path() / "missing.b").c_str()));
}

// Only a decimal tempo loads; anything else reads 0, as text without a number
// does, so the deck never receives a non-finite tempo.
TEST(DspEnginePreanalysis, TempoTakesTheDecimalSyntaxAlone) {
    struct Case {
        char const* bpm;
        float read;
    };
    // 1e999 is too large even for a double, while 1e300 fits a double but not a float, whose limit
    // is about 3.4e38; both read 0. 0x10 must not come out as 16. An exponent or a leading plus is
    // accepted.
    Case const cases[] = {
        {"nan", 0.0f},   {"-nan", 0.0f},  {"inf", 0.0f},      {"-infinity", 0.0f}, {"0x10", 0.0f},
        {"1e999", 0.0f}, {"1e300", 0.0f}, {"1.25e2", 125.0f}, {"+96.5", 96.5f},
    };
    TempFolder dir{"analysis"};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bpm);
        WriteText(dir.path() / "a.b", File(c.bpm, "1", "10 "));
        DspEnginePreanalysis grid;
        // The load succeeds even with a useless tempo, and the beat is still delivered.
        ASSERT_TRUE(grid.Load((dir.path() / "a.b").c_str()));
        // Exact comparison works because 125 and 96.5 have exact float values; a NaN would fail
        // it, being equal to nothing.
        EXPECT_EQ(grid.mBPM, c.read);
        EXPECT_EQ(grid.mBeats, (std::vector<std::int32_t>{10}));
    }
}

}  // namespace

namespace {

TEST(DspEnginePreanalysis, NumbersAreWrittenAndReadInTheCLocale) {
    TempFolder dir{"analysis"};
    // While this object lives, locale-dependent formatting would write 120,500000, and parsing
    // 120.500000 would stop at the point and give 120.
    orbel::test::CommaDecimalLocale comma(dir.path());
    if (!comma.available())
        GTEST_SKIP() << comma.skipReason();
    DspEnginePreanalysis out;
    std::vector<int> beats = {1000};
    out.LoadBeats(120.5f, beats);
    ASSERT_TRUE(out.Save((dir.path() / "a.b").c_str()));
    // The text is checked as well as the round trip, since writing and reading a comma alike would
    // cancel out and pass the second check.
    EXPECT_NE(ReadText(dir.path() / "a.b").find("<BPM>120.500000</BPM>"), std::string::npos);
    DspEnginePreanalysis in;
    ASSERT_TRUE(in.Load((dir.path() / "a.b").c_str()));
    EXPECT_FLOAT_EQ(in.mBPM, 120.5f);
}

}  // namespace
