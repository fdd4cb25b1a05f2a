/*
 * Renders whole mixes from synthetic songs and checks the samples themselves: how a request is cut
 * up, how the input is levelled, what the render path may do while running, and whether a recorded
 * file matches the output. Some tests call OnSamples directly, others let the rig's fake device
 * pull the audio. The sources are sines and constants, so the expected level, mean and length
 * follow from simple arithmetic.
 */
#include "audio/engine/EngineTestSupport.h"

#include "pymo/AudioFile.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine_test::FakeHardware;
using engine_test::NullRig;
using engine_test::SineSong;
using Orbel::Tessel::FX::Zenta::Engine::Decks;

void PlayDecks(DspEngine& engine, SineSong& a, SineSong& b) {
    for (auto [id, song] : {std::pair{Decks::kDeckA, &a}, std::pair{Decks::kDeckB, &b}}) {
        auto& deck = engine.mMixer.AccessDeck(id);
        deck.LoadSong(song);
        deck.SetPlatterSpeed(1.0f);
    }
}

// The mean is taken over the samples starting at `from`, which must be below the size or the
// division has no samples to count. A sine of amplitude 0.3 gives about 0.21.
double Rms(std::vector<float> const& v, std::size_t from = 0) {
    double sum = 0.0;
    for (std::size_t i = from; i < v.size(); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(v.size() - from));
}

TEST(DspEngine, OnSamplesRendersAnyRequestInPiecesOf256) {
    // One long request renders as the same pieces given one by one; the tail
    // beyond a multiple of 4 is silent.
    SineSong a1(440.0f, 0.3f, 44100), b1(660.0f, 0.2f, 44100), a2(440.0f, 0.3f, 44100), b2(660.0f, 0.2f, 44100);
    // Declared before the engines so that it outlives them, since both fakes are given its
    // address.
    std::string calls;
    DspEngine whole(std::make_unique<FakeHardware>(&calls));
    DspEngine pieces(std::make_unique<FakeHardware>(&calls));
    // Each engine gets songs of its own with equal settings, so one render cannot disturb the
    // source of the other.
    PlayDecks(whole, a1, b1);
    PlayDecks(pieces, a2, b2);

    constexpr int kFrames = 1002;
    // The outputs start at 9, a value the mix would not give, so the zeros expected in the last
    // two frames prove that they were written.
    std::vector<float> in1(kFrames, 0.0f), l1(kFrames, 9.0f), r1(kFrames, 9.0f);
    whole.OnSamples(in1.data(), l1.data(), r1.data(), kFrames);

    std::vector<float> in2(kFrames, 0.0f), l2(kFrames, 9.0f), r2(kFrames, 9.0f);
    int done = 0;
    // The pieces add up to 1000, the largest multiple of 4 within 1002, and the last one is the
    // 232 frames left after three full pieces.
    for (int n : {256, 256, 256, 232}) {
        pieces.OnSamples(in2.data() + done, l2.data() + done, r2.data() + done, n);
        done += n;
    }
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(l1[i], l2[i]) << i;
        ASSERT_EQ(r1[i], r2[i]) << i;
    }
    // Two silent renders would also compare equal, so the level shows that the decks were heard.
    EXPECT_GT(Rms(l1), 0.05);
    for (int i = 1000; i < kFrames; ++i) {
        EXPECT_EQ(l1[i], 0.0f);
        EXPECT_EQ(r1[i], 0.0f);
    }
    EXPECT_EQ(whole.mLock.load(), 0);
}

TEST(DspEngine, InputIsLevelledInPlaceAndHeardByTheTempoDetector) {
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    engine.mInputLevel.Level(-6.0f);
    std::vector<float> in(256, 0.5f), left(256), right(256);
    engine.OnSamples(in.data(), left.data(), right.data(), 256);
    // A level of -6 dB is a factor of about 0.501, so the 0.5 written by the caller reads about
    // 0.2506 in the same buffer afterwards.
    EXPECT_NEAR(in[200], 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-5f);
    EXPECT_GT(engine.mInputLevel.GetPeak(), 0.0f);
}

TEST(DspEngine, RenderPiecesAllocateNothingAndTakeNoOtherLock) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    // Ten seconds each, longer than the 268800 frames rendered below, so both decks have material
    // to the end.
    SineSong a(440.0f, 0.3f, 441000), b(660.0f, 0.2f, 441000);
    PlayDecks(engine, a, b);
    std::string const pad = rig.Path("pad.wav");
    ASSERT_EQ(engine_test::WriteConstantWav(pad, 3000, 0.1f), "");
    ASSERT_TRUE(engine.SetSamplerSampleFile(0, pad.c_str(), false));
    engine.mSynths[0].Play(1, 1);
    engine.mMixer.AccessDeck(Decks::kDeckA)
        .AccessFXSection()
        .EnableFX(Orbel::Tessel::FX::Zenta::Engine::FXSection::kFXFlanger, true);
    ASSERT_TRUE(engine.RecordStart(rig.Path("mix.wav").c_str()));
    engine.StartRecordingSampleWithBpm(240.0f, rig.Path("sample.wav").c_str());

    std::vector<float> in(256, 0.1f), left(256), right(256);
    // These 12800 frames warm the engine up but stay below the 44100 of the count-in, so the
    // sample recording begins under the guard and that transition is checked too.
    for (int i = 0; i < 50; ++i)
        engine.OnSamples(in.data(), left.data(), right.data(), 256);
    {
        // The guard covers the render calls alone; its scope ends before the recordings are
        // stopped.
        orbel::test::RealtimeGuard guard;
        for (int i = 0; i < 1000; ++i)
            engine.OnSamples(in.data(), left.data(), right.data(), 256);
    }
    EXPECT_TRUE(engine.mMixer.mSampler.IsRecordStarted());
    // The pad holds 3000 frames, so it can only be playing this late because it loops.
    EXPECT_TRUE(engine.SamplerSampleIsPlaying(0));
    EXPECT_TRUE(engine.StopRecordingSample());
    engine.RecordStop();
}

TEST(DspEngine, HeadlessMixOfTwoDecksAndALoopingPadRecordedToWav) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    engine.ApplicationDidBecomeActive();
    // Work queued for the main loop is run here, before the device is expected to be streaming.
    rig.main.RunAll();
    ASSERT_TRUE(rig.device->StreamRunning());

    SineSong a(440.0f, 0.3f, 441000), b(660.0f, 0.2f, 441000);
    PlayDecks(engine, a, b);
    std::string const pad = rig.Path("pad.wav");
    ASSERT_EQ(engine_test::WriteConstantWav(pad, 1000, 0.1f), "");  // loops 25 times below
    ASSERT_TRUE(engine.SetSamplerSampleFile(4, pad.c_str(), false));
    engine.mSynths[4].Play(1, 1);

    std::string const mix = rig.Path("mix.wav");
    ASSERT_TRUE(engine.RecordStart(mix.c_str()));
    constexpr int kRequests = 200, kFrames = 128;
    std::vector<float> const played = rig.Pump(kRequests, kFrames);
    // Stopped before the file is opened, so that its length and samples are final.
    engine.RecordStop();
    EXPECT_TRUE(engine.SamplerSampleIsPlaying(4));

    // The pad's constant rides on the decks' sines: the mix has both.
    double mean = 0.0;
    for (float v : played)
        mean += v;
    mean /= static_cast<double>(played.size());
    // The sines average out to nearly nothing over the 25600 frames, which leaves the pad's 0.1 as
    // the mean.
    EXPECT_NEAR(mean, 0.1, 0.02);
    // The pad alone would give 0.1, so passing 0.15 takes the decks as well.
    EXPECT_GT(Rms(played), 0.15);

    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(mix.c_str()));
    ASSERT_EQ(file.DurationFrames(), static_cast<unsigned long long>(kRequests * kFrames));
    std::vector<float> left(kRequests * kFrames), right(kRequests * kFrames);
    float* out[2] = {left.data(), right.data()};
    file.SetMaxFrames(kRequests * kFrames);
    ASSERT_TRUE(file.Read(out, 0, kRequests * kFrames, false));
    // In stereo at 0 dB the recording pair is what the device played, in 16 bits.
    for (int i = 0; i < kRequests * kFrames; ++i) {
        // The device output is interleaved, left at 2 * i and right after it. One 16-bit step is
        // about 0.00003, so the tolerance is roughly three steps.
        ASSERT_NEAR(left[i], played[2 * i], 1e-4f) << i;
        ASSERT_NEAR(right[i], played[2 * i + 1], 1e-4f) << i;
    }
}

}  // namespace
