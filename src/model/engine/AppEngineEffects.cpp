// What the screens show of the twelve interface effects.

#include <array>

#include "model/engine/AppEngine.h"

namespace {

constexpr int kNumEffects = 12;

// The name of one effect and the captions of its three parameters; the pointers refer to string
// literals, so a row owns nothing.
struct Labels {
    const char* name;
    const char* param1;
    const char* param2;
    const char* param3;
};

// The row position is the effect index, so the order here must match defaultModes and the cases of
// getEffectThirdParamList.
constexpr std::array<Labels, kNumEffects> labels = {{
    {"Filter", "Frequency", "Resonance", "Mode"},
    {"Filter", "Frequency", "Resonance", "Mode"},
    {"Filter", "Frequency", "Resonance", "Mode"},
    {"Delay", "Time", "Feedback", "Mode"},
    {"Stutter", "Length", "Depth", "Mode"},
    {"Phaser", "Int", "Speed", "InvertPhase"},
    {"Flanger", "Time", "Resonance", "Mode"},
    {"Compressor", "Release", "Threshold", "Ratio"},
    {"Fuzz", "Drive", "Cutoff", "Mode"},
    {"Reverb", "Time", "DryWet", "Mode"},
    {"AutoWah", "Speed", "Depth", "Mode"},
    {"Crush", "Bit", "Rate", "Mode"},
}};

// Each value is a position within the list getEffectThirdParamList returns for the same index:
// effect 4 has 3, which is RANDOM, and effect 7 has 2, which is 60. Shortening a list can leave
// its default past the end.
constexpr std::array<int, kNumEffects> defaultModes = {1, 1, 1, 0, 3, 0, 0, 2, 0, 0, 0, 0};

bool isEffect(int index) { return index >= 0 && index < kNumEffects; }

}  // namespace

// Callers pass null for the texts they don't want. An index outside 0 to 11 leaves the strings
// untouched, so they keep whatever they held before.
void AppEngine::getEffectIndexNameParam1Param2Param3(int index, std::string* name, std::string* param1,
                                                     std::string* param2, std::string* param3) {
    if (!isEffect(index))
        return;
    const Labels& row = labels[static_cast<std::size_t>(index)];
    if (name)
        *name = row.name;
    if (param1)
        *param1 = row.param1;
    if (param2)
        *param2 = row.param2;
    if (param3)
        *param3 = row.param3;
}

// A choice is known by its position, so reordering a list changes what the numbers in defaultModes
// select. An unknown index gives an empty list.
std::vector<std::string> AppEngine::getEffectThirdParamList(int index) {
    switch (index) {
        case 0:
        case 1:
        case 2: return {"12", "24", "48"};
        case 3: return {"Straight", "Triplet", "Dotted"};
        case 4: return {"SINE", "TRIANGLE", "SAW", "RANDOM", "RECTANGLE"};
        case 5: return {"NORMAL", "INVERT"};
        case 6: return {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "NOTE OFF"};
        case 7: return {"20", "40", "60"};
        case 8:
        case 11: return {"BOOST"};
        case 9: return {"ROOM", "REVERSE"};
        case 10: return {"TILT"};
        default: return {};
    }
}

int AppEngine::defaultForEffectParam(int index) {
    // The fallback 0 can't be told apart from a real default of 0.
    return isEffect(index) ? defaultModes[static_cast<std::size_t>(index)] : 0;
}
