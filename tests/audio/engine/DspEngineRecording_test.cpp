/*
 * Drives the engine without a device, by calling OnSamples directly, and checks the mix recording
 * and the sample recording through the engine's state and the files left on disk. Rendering is
 * synchronous, so a test decides to the frame how much audio each recording gets. A file is
 * measured once its recording has been stopped or replaced by the next start. The two recordings
 * differ in timing: the mix counts from its start, while a sample take holds nothing until its
 * four-beat count-in has passed.
 */
#include "audio/engine/EngineTestSupport.h"

#include "pymo/AudioFile.h"
#include "pymo/writer/ThreadAudioStreamWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using engine_test::NullRig;
namespace fs = std::filesystem;

// Renders `frames` frames of a constant input straight through the engine.
void Render(DspEngine& engine, int frames, float input = 0.0f) {
    std::vector<float> in(256), left(256), right(256);
    while (frames > 0) {
        int const n = std::min(frames, 256);
        // Refilled for each piece because OnSamples applies the input level in place; otherwise a
        // piece would start from samples that were already levelled.
        std::fill(in.begin(), in.end(), input);
        engine.OnSamples(in.data(), left.data(), right.data(), n);
        frames -= n;
    }
}

// A file that cannot be opened counts as 0 frames, so a check for more than 0 covers both a
// readable file and audio in it.
unsigned long long FileFrames(std::string const& path) {
    Pymo::AudioFile file;
    return file.Open(path.c_str()) ? file.DurationFrames() : 0;
}

TEST(DspEngine, RecordingSecondsCountWholeSecondsAndOutliveTheStop) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const mix = rig.Path("mix.wav");
    ASSERT_TRUE(engine.RecordStart(mix.c_str()));
    // 132400 frames are 3.002 seconds, reported as 3; the file still has to hold the extra 100
    // frames.
    Render(engine, 44100 * 3 + 100);
    EXPECT_EQ(engine.RecordingSeconds(), 3.0f);
    engine.RecordStop();
    EXPECT_EQ(engine.mpRecorder, nullptr);
    EXPECT_EQ(engine.RecordingSeconds(), 3.0f);
    EXPECT_EQ(FileFrames(mix), 44100u * 3 + 100);

    // A new recording first finishes the running one, and counts from 0.
    std::string const second = rig.Path("second.wav");
    std::string const third = rig.Path("third.wav");
    ASSERT_TRUE(engine.RecordStart(second.c_str()));
    Render(engine, 1000);
    ASSERT_TRUE(engine.RecordStart(third.c_str()));
    EXPECT_EQ(engine.RecordingSeconds(), 0.0f);
    EXPECT_EQ(FileFrames(second), 1000u);
    engine.RecordStop();
    engine.RecordStop();  // nothing left to stop
}

TEST(DspEngine, AMixRecordingThatCannotOpenStartsNothing) {
    NullRig rig;
    EXPECT_FALSE(rig.engine->RecordStart(rig.Path("missing/folder/mix.wav").c_str()));
    EXPECT_EQ(rig.engine->mpRecorder, nullptr);
    EXPECT_EQ(rig.engine->RecordingSeconds(), 0.0f);
    rig.engine->RecordStop();
}

TEST(DspEngine, SampleRecordingWaitsForTheCountIn) {
    // At 240 BPM the four-beat count-in takes 44100 frames.
    NullRig rig;
    DspEngine& engine = *rig.engine;
    auto const& sampler = engine.mMixer.mSampler;

    std::string const early = rig.Path("early.m4a");
    engine.StartRecordingSampleWithBpm(240.0f, early.c_str());
    ASSERT_NE(engine.mpSampleRecorder, nullptr);
    EXPECT_TRUE(sampler.mMetronomeOn.load());
    // 20000 of the 44100 count-in frames, so the stop below comes before anything was recorded.
    Render(engine, 20000, 0.5f);
    EXPECT_FALSE(engine.StopRecordingSample()) << "stopped during the count-in";
    EXPECT_FALSE(fs::exists(early)) << "the empty file is removed";
    EXPECT_FALSE(sampler.mMetronomeOn.load());

    std::string const take = rig.Path("take.wav");
    engine.StartRecordingSampleWithBpm(240.0f, take.c_str());
    // The count-in ends inside a 256-frame piece, so the take may differ from 4410 frames by part
    // of a piece; the check allows two pieces.
    Render(engine, 44100 + 4410, 0.5f);
    EXPECT_TRUE(sampler.IsRecordStarted());
    EXPECT_TRUE(engine.StopRecordingSample());
    EXPECT_EQ(engine.mpSampleRecorder, nullptr);
    EXPECT_FALSE(sampler.mMetronomeOn.load());
    ASSERT_TRUE(fs::exists(take));
    EXPECT_NEAR(static_cast<double>(FileFrames(take)), 4410.0, 512.0);  // whole pieces after the count-in

    EXPECT_FALSE(engine.StopRecordingSample()) << "nothing is running";
}

TEST(DspEngine, ASampleRecordingThatCannotOpenStartsNothing) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    // The start gives no result to check here, so the failure is read from the state: no recorder,
    // a silent metronome and nothing to stop.
    engine.StartRecordingSampleWithBpm(120.0f, rig.Path("missing/folder/take.m4a").c_str());
    EXPECT_EQ(engine.mpSampleRecorder, nullptr);
    EXPECT_FALSE(engine.mMixer.mSampler.mMetronomeOn.load());
    EXPECT_FALSE(engine.StopRecordingSample());
}

TEST(DspEngine, StartingASampleRecordingFinishesTheRunningOne) {
    NullRig rig;
    DspEngine& engine = *rig.engine;
    std::string const first = rig.Path("first.wav");
    std::string const second = rig.Path("second.wav");
    std::string const third = rig.Path("third.wav");

    engine.StartRecordingSampleWithBpm(240.0f, first.c_str());
    Render(engine, 44100 + 2000, 0.5f);
    engine.StartRecordingSampleWithBpm(240.0f, second.c_str());
    // Read while the second take is already counting in, so the start itself must have completed
    // the first file.
    EXPECT_GT(FileFrames(first), 0u) << "the first take is closed whole";
    EXPECT_EQ(engine.mSampleRecordPath, second);
    EXPECT_FALSE(engine.mMixer.mSampler.IsRecordStarted()) << "the new take counts in again";

    // A take that recorded nothing goes the way a stop sends it.
    engine.StartRecordingSampleWithBpm(240.0f, third.c_str());
    // Nothing was rendered since the second take started, so its file was empty and the third
    // start removed it.
    EXPECT_FALSE(fs::exists(second));
    Render(engine, 44100 + 2000, 0.5f);
    EXPECT_TRUE(engine.StopRecordingSample());
    EXPECT_GT(FileFrames(third), 0u);
}

}  // namespace
