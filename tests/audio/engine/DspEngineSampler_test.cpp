#include "audio/engine/EngineTestSupport.h"

#include "support/RealtimeGuard.h"
#include "tessel/tk/Utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using engine_test::FakeHardware;
using engine_test::NullRig;
using engine_test::WriteConstantWav;

float SlotVolume(DspEngine const& engine, int slot)
{
    return engine.mMixer.mSampler.mSlots[slot].volume.load();
}

float SlotSpeed(DspEngine const& engine, int slot)
{
    return engine.mMixer.mSampler.mSlots[slot].speed.load();
}

TEST(DspEngine, PadParametersAreStoredAndApplied)
{
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    engine.SetSamplerSampleVolume(3, 1.0f);
    engine.SetSamplerSamplePitch(3, 0.0f);
    EXPECT_EQ(engine.mSamplerBank.mSamples[3].mVolume, 1.0f);
    EXPECT_EQ(engine.mSamplerBank.mSamples[3].mPitch, 0.0f);
    EXPECT_FLOAT_EQ(SlotVolume(engine, 3), Orbel::Tessel::TK::dB2Linear(12.0f));
    EXPECT_FLOAT_EQ(SlotSpeed(engine, 3), 0.01f);

    // The loop flag is only kept: the engine itself never loops a pad.
    engine.SetSamplerSampleLooped(3, true);
    EXPECT_TRUE(engine.mSamplerBank.mSamples[3].mLooped);
    EXPECT_FALSE(engine.SamplerSampleIsPlaying(3));

    engine.SetSamplerMasterVolume(0.0f);
    EXPECT_EQ(engine.mSamplerBank.mMasterVolume, 0.0f);
    EXPECT_FLOAT_EQ(engine.mMixer.mSampler.mMasterGain.load(), Orbel::Tessel::TK::dB2Linear(-80.0f));
}

TEST(DspEngine, PadSettersRejectIndicesOutsideTheNinePads)
{
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    float const previewVolume = SlotVolume(engine, 9);
    float const previewSpeed = SlotSpeed(engine, 9);
    for (int pad : {-1, 9, 10, 1000}) {
        SCOPED_TRACE(pad);
        engine.SetSamplerSampleVolume(pad, 1.0f);
        engine.SetSamplerSamplePitch(pad, 1.0f);
        engine.SetSamplerSampleLooped(pad, true);
        engine.ApplyBankSampleParameters(pad);
    }
    EXPECT_EQ(SlotVolume(engine, 9), previewVolume);
    EXPECT_EQ(SlotSpeed(engine, 9), previewSpeed);
    for (auto const& s : engine.mSamplerBank.mSamples) {
        EXPECT_EQ(s.mVolume, 0.5f);
        EXPECT_EQ(s.mPitch, 0.5f);
        EXPECT_FALSE(s.mLooped);
    }
    // Slot operations take the preview slot but nothing beyond it.
    EXPECT_FALSE(engine.SetSamplerSampleFile(10, "/nowhere.wav", false));
    EXPECT_FALSE(engine.SetSamplerSampleFile(-1, nullptr, false));
    engine.SetSamplerSamplePlay(10, true);
    EXPECT_FALSE(engine.SamplerSampleIsPlaying(-1));
    EXPECT_EQ(engine.GetSamplerSampleFileDuration(10), 0.0f);
}

TEST(DspEngine, SlotFilesLoadPlayAndEmpty)
{
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const sample = rig.Path("pad.wav");
    ASSERT_EQ(WriteConstantWav(sample, 4410, 0.25f), "");

    for (int slot : {0, 9}) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(engine.SetSamplerSampleFile(slot, sample.c_str(), false));
        EXPECT_FLOAT_EQ(engine.GetSamplerSampleFileDuration(slot), 0.1f);
        EXPECT_EQ(engine.mMixer.mSampler.mSlots[slot].stream.load(), engine.mSynths[slot].mpStream.get());

        engine.SetSamplerSamplePlay(slot, true);
        EXPECT_TRUE(engine.SamplerSampleIsPlaying(slot));
        float in[256] = {};
        float left[256], right[256];
        engine.OnSamples(in, left, right, 256);
        EXPECT_GT(left[100], 0.0f);
        engine.SetSamplerSamplePlay(slot, false);
        engine.OnSamples(in, left, right, 256);
        EXPECT_FALSE(engine.SamplerSampleIsPlaying(slot));

        EXPECT_FALSE(engine.SetSamplerSampleFile(slot, nullptr, false));
        EXPECT_EQ(engine.GetSamplerSampleFileDuration(slot), 0.0f);
        EXPECT_EQ(engine.mSynths[slot].mpStream->mpAudioStream.load(), nullptr);
    }
}

TEST(DspEngine, APadWhoseFileFailsIsEmpty)
{
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const good = rig.Path("good.wav");
    std::string const broken = rig.Path("broken.wav");
    ASSERT_EQ(WriteConstantWav(good, 4410, 0.25f), "");
    std::ofstream(broken) << "not audio at all";

    for (char const* bad : {broken.c_str(), "/no/such/file.wav"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(engine.SetSamplerSampleFile(2, good.c_str(), false));
        EXPECT_FALSE(engine.SetSamplerSampleFile(2, bad, false));
        EXPECT_EQ(engine.mMixer.mSampler.mSlots[2].stream.load(), nullptr) << "no stream of no frames is bound";
        EXPECT_EQ(engine.GetSamplerSampleFileDuration(2), 0.0f);

        // Playing the empty pad is silence, and it does not count as playing.
        engine.SetSamplerSamplePlay(2, true);
        EXPECT_FALSE(engine.SamplerSampleIsPlaying(2));
        float in[128] = {};
        std::vector<float> left(128, 1.0f), right(128, 1.0f);
        engine.OnSamples(in, left.data(), right.data(), 128);
        EXPECT_EQ(left, std::vector<float>(128, 0.0f));
        EXPECT_EQ(right, std::vector<float>(128, 0.0f));
    }
}

TEST(DspEngine, MetronomeClickComesFromTheResources)
{
    {
        NullRig rig;  // the build's resources
        EXPECT_GT(rig.engine->mMetronomeStream.GetNumFrames(), 441);
        EXPECT_EQ(rig.engine->mMetronomeStream.GetNumChannels(), 2);
        EXPECT_EQ(rig.engine->mMixer.mSampler.mpMetronomeStreamer, &rig.engine->mMetronomeStream);
    }
    orbel::test::TestHome empty;
    engine_test::ScopedResources none(empty.path());
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    EXPECT_EQ(engine.mMixer.mSampler.mpMetronomeStreamer, nullptr);
}

}  // namespace
