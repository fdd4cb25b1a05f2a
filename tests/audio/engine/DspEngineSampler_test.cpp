/*
 * Tests how DspEngine drives its sampler: the settings of the nine pads, the files behind slots 0
 * to 9, and the metronome click. A volume or pitch is kept in the bank and also reaches the mixer
 * slot as gain or speed, while a file goes to the slot's synth, whose stream the mixer slot points
 * at. Parameter tests read engine fields on a fake device; file tests use real WAV files and
 * render through OnSamples or an activated null device. Files are set in one call, or prepared
 * first and bound under the engine lock.
 */
#include "audio/engine/EngineTestSupport.h"

#include "pymo/ScopedLock.h"
#include "pymo/ThreadAudioStream.h"
#include "support/RealtimeGuard.h"
#include "tessel/tk/Utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using engine_test::FakeHardware;
using engine_test::NullRig;
using engine_test::WriteConstantWav;

float SlotVolume(DspEngine const& engine, int slot) { return engine.mMixer.mSampler.mSlots[slot].volume.load(); }

float SlotSpeed(DspEngine const& engine, int slot) { return engine.mMixer.mSampler.mSlots[slot].speed.load(); }

TEST(DspEngine, PadParametersAreStoredAndApplied) {
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    engine.SetSamplerSampleVolume(3, 1.0f);
    engine.SetSamplerSamplePitch(3, 0.0f);
    EXPECT_EQ(engine.mSamplerBank.mSamples[3].mVolume, 1.0f);
    EXPECT_EQ(engine.mSamplerBank.mSamples[3].mPitch, 0.0f);
    // Full scale is 12 dB, held in the slot as a linear factor and not in decibels. A pitch of 0
    // still leaves a speed of 0.01, so the pad crawls rather than stops.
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

TEST(DspEngine, PadSettersRejectIndicesOutsideTheNinePads) {
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    // Index 9 is no pad but does exist in the mixer as the preview slot, so a range check that is
    // too wide would change it without any error. Its values are noted here and compared after the
    // bad calls.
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

TEST(DspEngine, SlotFilesLoadPlayAndEmpty) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const sample = rig.Path("pad.wav");
    ASSERT_EQ(WriteConstantWav(sample, 4410, 0.25f), "");

    for (int slot : {0, 9}) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(engine.SetSamplerSampleFile(slot, sample.c_str(), false));
        // 4410 frames at 44100 Hz last 0.1 s.
        EXPECT_FLOAT_EQ(engine.GetSamplerSampleFileDuration(slot), 0.1f);
        EXPECT_EQ(engine.mMixer.mSampler.mSlots[slot].stream.load(), engine.mSynths[slot].mpStream.get());

        engine.SetSamplerSamplePlay(slot, true);
        EXPECT_TRUE(engine.SamplerSampleIsPlaying(slot));
        float in[256] = {};
        float left[256], right[256];
        // No device runs here, so the test calls the render callback itself. After the stop one
        // more block is rendered before the state is read, since the pad's fade-out happens during
        // rendering.
        engine.OnSamples(in, left, right, 256);
        EXPECT_GT(left[100], 0.0f);
        engine.SetSamplerSamplePlay(slot, false);
        engine.OnSamples(in, left, right, 256);
        EXPECT_FALSE(engine.SamplerSampleIsPlaying(slot));

        // A null path is the way to empty a slot: the result is false although nothing went wrong,
        // and the synth keeps its stream object, which then holds no audio stream.
        EXPECT_FALSE(engine.SetSamplerSampleFile(slot, nullptr, false));
        EXPECT_EQ(engine.GetSamplerSampleFileDuration(slot), 0.0f);
        EXPECT_EQ(engine.mSynths[slot].mpStream->mpAudioStream.load(), nullptr);
    }
}

TEST(DspEngine, APadWhoseFileFailsIsEmpty) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const good = rig.Path("good.wav");
    std::string const broken = rig.Path("broken.wav");
    ASSERT_EQ(WriteConstantWav(good, 4410, 0.25f), "");
    std::ofstream(broken) << "not audio at all";

    for (char const* bad : {broken.c_str(), "/no/such/file.wav"}) {
        SCOPED_TRACE(bad);
        // Loading a good file first in each round makes the empty slot below mean that the failed
        // load removed it, not that nothing was ever there.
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

// The file is opened before the lock and swapped in under it; the slot's old
// stream leaves with the prepared object, to be closed after the lock.
TEST(DspEngine, PreparedSlotFilesAreSwappedInAndTheOldStreamLeavesWithThem) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const first = rig.Path("first.wav");
    std::string const second = rig.Path("second.wav");
    ASSERT_EQ(WriteConstantWav(first, 4410, 0.25f), "");
    ASSERT_EQ(WriteConstantWav(second, 8820, 0.5f), "");
    engine.ApplicationDidBecomeActive();
    rig.main.RunAll();
    ASSERT_TRUE(engine.SetSamplerSampleFile(9, first.c_str(), false));
    // Kept for comparison only. The old stream stays alive inside the prepared object after the
    // swap, so the new one cannot have been given the same address and the inequality below is
    // meaningful.
    Pymo::ThreadAudioStream* const old = engine.mSynths[9].mpStream->mpAudioStream.load();

    DspEngineSynth::Prepared file = DspEngine::PrepareSamplerSampleFile(second.c_str());
    EXPECT_TRUE(file.HasFile());
    EXPECT_FLOAT_EQ(engine.GetSamplerSampleFileDuration(9), 0.1f) << "preparing binds nothing";
    {
        Pymo::ScopedLock lock(&engine.mLock);
        EXPECT_TRUE(engine.BindSamplerSampleFile(9, file));
        engine.SetSamplerSamplePlay(9, true);
    }
    EXPECT_TRUE(file.HasFile()) << "it holds the slot's old stream now";
    EXPECT_FLOAT_EQ(engine.GetSamplerSampleFileDuration(9), 0.2f);
    EXPECT_EQ(engine.mMixer.mSampler.mSlots[9].stream.load(), engine.mSynths[9].mpStream.get());
    EXPECT_NE(engine.mSynths[9].mpStream->mpAudioStream.load(), old);
    // Two requests give 512 interleaved values, and index 200 is the left channel of frame 100.
    // Above 0.4 means the second file's 0.5 is heard, as the first holds 0.25.
    std::vector<float> const out = rig.Pump(2);
    EXPECT_GT(out[200], 0.4f);

    // No path, a missing file and a moved-from object all empty the slot.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(engine.SetSamplerSampleFile(9, first.c_str(), false));
        DspEngineSynth::Prepared none = DspEngine::PrepareSamplerSampleFile(i == 1 ? "/no/such.wav" : nullptr);
        DspEngineSynth::Prepared moved = std::move(none);
        // Rounds 0 and 1 bind the object that was moved to, round 2 the one that was moved from;
        // both must still be usable and report no file.
        DspEngineSynth::Prepared& bound = i == 2 ? none : moved;
        EXPECT_FALSE(bound.HasFile());
        {
            Pymo::ScopedLock lock(&engine.mLock);
            EXPECT_FALSE(engine.BindSamplerSampleFile(9, bound));
        }
        EXPECT_EQ(engine.mMixer.mSampler.mSlots[9].stream.load(), nullptr);
        EXPECT_EQ(engine.GetSamplerSampleFileDuration(9), 0.0f);
    }
    DspEngineSynth::Prepared out_of_range = DspEngine::PrepareSamplerSampleFile(first.c_str());
    EXPECT_FALSE(engine.BindSamplerSampleFile(10, out_of_range));
    EXPECT_TRUE(out_of_range.HasFile()) << "an unknown slot takes nothing";
}

// A pad stopped and given a new file before the render thread ran a block
// must not fade the new sample out from the old one's position.
TEST(DspEngine, APadGivenANewFileRightAfterItsStopStaysSilent) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const sample = rig.Path("pad.wav");
    // One second of sound. Eight requests cover 1024 frames, so the pad is stopped well inside the
    // sample, where a leftover fade from the old position would be heard.
    ASSERT_EQ(WriteConstantWav(sample, 44100, 0.5f), "");
    engine.ApplicationDidBecomeActive();
    rig.main.RunAll();
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared);
        ASSERT_TRUE(engine.SetSamplerSampleFile(3, sample.c_str(), false));
        engine.SetSamplerSamplePlay(3, true);
        rig.Pump(8);
        {
            Pymo::ScopedLock lock(&engine.mLock);
            engine.SetSamplerSamplePlay(3, false);
        }
        engine.SetSamplerSampleFile(3, nullptr, false);
        if (prepared) {
            DspEngineSynth::Prepared file = DspEngine::PrepareSamplerSampleFile(sample.c_str());
            // Declared after the prepared file, the lock is released first at the end of the
            // block, so whatever the file object holds after the swap is closed outside the lock.
            Pymo::ScopedLock lock(&engine.mLock);
            engine.BindSamplerSampleFile(3, file);
        } else {
            ASSERT_TRUE(engine.SetSamplerSampleFile(3, sample.c_str(), false));
        }
        std::vector<float> const out = rig.Pump(2);
        EXPECT_EQ(out, std::vector<float>(out.size(), 0.0f));
        EXPECT_FALSE(engine.SamplerSampleIsPlaying(3));
    }
}

TEST(DspEngine, MetronomeClickComesFromTheResources) {
    {
        NullRig rig;  // the build's resources
        EXPECT_GT(rig.engine->mMetronomeStream.GetNumFrames(), 441);
        EXPECT_EQ(rig.engine->mMetronomeStream.GetNumChannels(), 2);
        EXPECT_EQ(rig.engine->mMixer.mSampler.mpMetronomeStreamer, &rig.engine->mMetronomeStream);
    }
    orbel::test::TestHome empty;
    // The engine looks for its click while it is being built, so the empty folder has to be in
    // force before the constructor runs; with no click there, the sampler's metronome pointer
    // stays null.
    engine_test::ScopedResources none(empty.path());
    std::string calls;
    DspEngine engine(std::make_unique<FakeHardware>(&calls));
    EXPECT_EQ(engine.mMixer.mSampler.mpMetronomeStreamer, nullptr);
}

}  // namespace
