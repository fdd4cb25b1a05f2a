// The names, mode lists and default modes the screens show for the twelve
// interface effects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/engine/AppEngine.h"

using Strings = std::vector<std::string>;

// Compares the three static lookups row by row, then tries the edges: null out-pointers and
// indexes outside 0 to 11.
TEST(AppEngineEffects, LabelsModeListsAndDefaults) {
    struct Row {
        Strings labels;
        Strings modes;
        // An index into modes, so 1 means "24" for the filters, 3 "RANDOM" for Stutter and 2 "60"
        // for Compressor.
        int defaultMode;
    };
    const Strings filter{"Filter", "Frequency", "Resonance", "Mode"};
    const Strings filterModes{"12", "24", "48"};
    // The position of a row is the effect index, so the order matters. Indexes 0 to 2 are all
    // filters with the same texts.
    const Row rows[] = {
        {filter, filterModes, 1},
        {filter, filterModes, 1},
        {filter, filterModes, 1},
        {{"Delay", "Time", "Feedback", "Mode"}, {"Straight", "Triplet", "Dotted"}, 0},
        {{"Stutter", "Length", "Depth", "Mode"}, {"SINE", "TRIANGLE", "SAW", "RANDOM", "RECTANGLE"}, 3},
        {{"Phaser", "Int", "Speed", "InvertPhase"}, {"NORMAL", "INVERT"}, 0},
        {{"Flanger", "Time", "Resonance", "Mode"},
         {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "NOTE OFF"},
         0},
        {{"Compressor", "Release", "Threshold", "Ratio"}, {"20", "40", "60"}, 2},
        {{"Fuzz", "Drive", "Cutoff", "Mode"}, {"BOOST"}, 0},
        {{"Reverb", "Time", "DryWet", "Mode"}, {"ROOM", "REVERSE"}, 0},
        {{"AutoWah", "Speed", "Depth", "Mode"}, {"TILT"}, 0},
        {{"Crush", "Bit", "Rate", "Mode"}, {"BOOST"}, 0},
    };
    for (int i = 0; i < 12; ++i) {
        const Row& row = rows[i];
        // Filled in the order of Row::labels: the effect's name, then its three parameters.
        Strings got(4);
        AppEngine::getEffectIndexNameParam1Param2Param3(i, &got[0], &got[1], &got[2], &got[3]);
        EXPECT_EQ(got, row.labels) << i;
        EXPECT_EQ(AppEngine::getEffectThirdParamList(i), row.modes) << i;
        EXPECT_EQ(AppEngine::defaultForEffectParam(i), row.defaultMode) << i;
    }

    // Any out-pointer may be left out; other indexes have no list and write nothing.
    std::string param2 = "untouched";
    // Index 7 is the Compressor row, and the third pointer takes its second parameter.
    AppEngine::getEffectIndexNameParam1Param2Param3(7, nullptr, nullptr, &param2, nullptr);
    EXPECT_EQ(param2, "Threshold");
    // The first index on either side of the valid range, and one far beyond it.
    for (int index : {-1, 12, 99}) {
        std::string name = "untouched";
        AppEngine::getEffectIndexNameParam1Param2Param3(index, &name, nullptr, nullptr, nullptr);
        EXPECT_EQ(name, "untouched") << index;
        EXPECT_TRUE(AppEngine::getEffectThirdParamList(index).empty()) << index;
        // 0 is also the default of valid effects such as Delay, so it does not tell a caller that
        // the index was out of range; the empty mode list does.
        EXPECT_EQ(AppEngine::defaultForEffectParam(index), 0) << index;
    }
}
