/*
 * Checks the flanger's delay line through impulses, constant input, noise and silence. The
 * expected output is the mean of the input and the delayed signal, with the feedback setting how
 * strongly each echo returns to the line. Setting a sample rate gives the effect its line, so
 * tests prepare the Stereo first, then choose delay and feedback, then run audio.
 */
#include "tessel/zenta/flanger/Flanger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tessel/zenta/StereoRig.h"

using Orbel::Tessel::FX::Zenta::Engine::FXSection;
using Orbel::Tessel::FX::Zenta::Flanger::Stereo;

namespace {

std::vector<float> Impulse(int n) {
    std::vector<float> v(n, 0.0f);
    v[0] = 1.0f;
    return v;
}

}  // namespace

// The length is the whole periods' frames plus one: 44100 / 110 = 400.9 gives 400 + 1, and 48000 /
// 110 = 436.4 gives 436 + 1.
TEST(Flanger, LineHoldsOnePeriodOf110Hz) {
    struct Case {
        float rate;
        int length;
    } const cases[] = {{44100, 401}, {44000, 401}, {48000, 437}};
    for (Case const& c : cases) {
        Stereo fx;
        orbel::test::Prepare(fx, c.rate);
        EXPECT_EQ(fx.mLeft.mLength, c.length) << c.rate;
        EXPECT_EQ(fx.mRight.mLength, c.length) << c.rate;
    }
}

TEST(Flanger, CombDelayByNoteOrTime) {
    // The argument type picks the meaning of Delay: unsigned is a note, float is milliseconds. At
    // 44100 Hz note 7 is 400.909 / 1.4983 = 267.57, cut to 267; starting from a whole 400 would
    // give 266.
    struct Case {
        char const* name;
        std::function<void(Stereo&)> set;
        int delay;  // 0: the sample just written is read back
    } const cases[] = {
        {"note 0 is 110 Hz", [](Stereo& fx) { fx.Delay(0u); }, 400},
        {"note 12 is 220 Hz", [](Stereo& fx) { fx.Delay(12u); }, 200},
        {"note 24 is 440 Hz", [](Stereo& fx) { fx.Delay(24u); }, 100},
        {"note 7 in floating point", [](Stereo& fx) { fx.Delay(7u); }, 267},
        {"4.5 ms", [](Stereo& fx) { fx.Delay(4.5f); }, 198},
        {"0 ms", [](Stereo& fx) { fx.Delay(0.0f); }, 0},
        {"longer than the line", [](Stereo& fx) { fx.Delay(1000.0f); }, 0},
        {"negative", [](Stereo& fx) { fx.Delay(-3.0f); }, 0},
        {"NaN", [](Stereo& fx) { fx.Delay(NAN); }, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Stereo fx;
        orbel::test::Prepare(fx);
        fx.Feedback(0.5f);
        c.set(fx);
        std::vector<float> const out = orbel::test::RunBoth(fx, Impulse(1024));
        if (c.delay == 0) {
            // With no delay the input is averaged with itself, (1 + 1) / 2, so the impulse passes
            // at full level.
            EXPECT_FLOAT_EQ(out[0], 1.0f);
            continue;
        }
        // Dry and first echo at half level, each later echo halved by the feedback.
        for (int i = 0; i < 1024; ++i) {
            float expect = 0.0f;
            if (i == 0)
                expect = 0.5f;
            else if (i % c.delay == 0)
                expect = 0.5f * std::pow(0.5f, static_cast<float>(i / c.delay - 1));
            ASSERT_FLOAT_EQ(out[i], expect) << i;
        }
    }
}

TEST(Flanger, FeedbackSaturatesTheLineInsteadOfGrowing) {
    for (float feedback : {1.0f, 8.0f}) {
        SCOPED_TRACE(feedback);
        Stereo fx;
        orbel::test::Prepare(fx);
        fx.Delay(12u);
        fx.Feedback(feedback);
        // A steady 0.9 with feedback of 1 or more would pile up in the line without bound unless
        // the stored value were held at 1.
        std::vector<float> const out = orbel::test::RunBoth(fx, std::vector<float>(44100, 0.9f));
        for (float v : out)
            ASSERT_LE(v, 0.95f);
        EXPECT_FLOAT_EQ(out.back(), 0.95f);  // (0.9 + 1) / 2
    }
}

TEST(Flanger, ResetEmptiesTheLine) {
    Stereo fx;
    orbel::test::Prepare(fx);
    fx.Delay(12u);
    fx.Feedback(0.9f);
    // 1000 samples are more than the 401 the line holds, so all of it carries noise before the
    // reset.
    orbel::test::RunBoth(fx, orbel::test::Noise(1000, 1));
    fx.Reset();
    for (float v : orbel::test::RunBoth(fx, std::vector<float>(1000, 0.0f)))
        ASSERT_EQ(v, 0.0f);
}

TEST(Flanger, WithoutALinePassesAudioThrough) {
    Stereo fx;
    fx.Initialize();
    auto const noise = orbel::test::Noise(256, 2);
    EXPECT_EQ(orbel::test::RunBoth(fx, noise), noise);
    // Gives the effect a line and then takes it away: after the second Initialize the earlier rate
    // must not count, and audio passes unchanged again.
    fx.SetSampleRate(44100.0f);
    fx.Deinitialize();
    fx.Initialize();
    EXPECT_EQ(orbel::test::RunBoth(fx, noise), noise);
}

TEST(Flanger, ProcessesInItsSlot) {
    orbel::test::ExpectSlotMatchesStandalone<Stereo>(FXSection::kFXFlanger, [](Stereo& fx) {
        fx.Delay(5u);
        fx.Feedback(0.7f);
    });
}
