// The mixer model as the recordings browser's delegate: the browser names
// the WAV file, the model records the mix into it and tells its own delegate.

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/engine/DspEngine.h"
#include "audio/engine/WavFixture.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "libraries/recordings/DJRecordingsDatabase.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/support/CenterRig.h"

using model_test::CenterRig;
using model_test::EngineDelegateDouble;
using Lines = std::vector<std::string>;

// Opening the browser has two effects: pending pad settings go into the sample bank, and the mixer
// model becomes the browser's delegate.
TEST(AppEngineRecorderBrowser, ShowingItWritesPadChangesBackAndMakesTheModelItsDelegate) {
    CenterRig r;
    AppEngine& e = *r.engine;
    r.center->samplesDatabase()->loadPack1Pack2Pack3(true, true, true);
    e.loadSamplerSlot(0);
    // Leaves a change that so far lives only on the pad, so the write-back has something to do.
    e.setSamplePadVolume(6, 0.75f);

    e.showRecorderBrowser();
    EXPECT_FALSE(e.currentSlotPendingUpdate());
    // The bank is looked up again here because changing a pad of a factory bank puts a user copy
    // into the slot.
    EXPECT_EQ(r.center->samplesDatabase()->getBankInSlot(0)->entries()[6]->volume(), 0.75f);
    const auto& browser = r.rig.panels->lastRecordingsBrowser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->shown());
    EXPECT_EQ(browser->database(), r.center->recordingsDatabase());
    EXPECT_EQ(browser->delegate(), &e);
}

TEST(AppEngineRecorderBrowser, RecordsTheMixOnceAndStopsBothDecksAtTheEnd) {
    CenterRig r;
    AppEngine& e = *r.engine;
    EngineDelegateDouble told(r.rig.log);
    e.setDelegate(&told);
    r.center->applicationDidBecomeActive();
    e.showRecorderBrowser();
    auto& browser = *r.rig.panels->lastRecordingsBrowser();
    // From here the test plays the browser's part and reaches the model only through this
    // interface.
    DJRB_MainViewDelegate& delegate = *browser.delegate();
    DJRecordingsDatabase& recordings = *r.center->recordingsDatabase();
    const std::string path = *recordings.pathForRecordingWithName(recordings.newRecordingName());
    r.take();

    EXPECT_TRUE(delegate.onDJRBMainViewStartRecordingAtPath(browser, path));
    EXPECT_TRUE(delegate.onDJRBMainViewIsRecording(browser));
    EXPECT_EQ(r.take(), (Lines{"engine.updateRecordingStatus"}));
    // A refused start leaves the running recording alone, yet the delegate is still told to
    // refresh its status.
    EXPECT_FALSE(delegate.onDJRBMainViewStartRecordingAtPath(browser, path)) << "already recording";
    EXPECT_EQ(r.take(), (Lines{"engine.updateRecordingStatus"}));

    r.deckA().playbackToOn();
    r.deckB().playbackToOn();
    // 110252 frames, just over 2.5 s, so that whole seconds (2) differ from the exact length.
    ASSERT_TRUE(r.pump(44100 * 2 + 22052));
    EXPECT_EQ(delegate.onDJRBMainViewRecordedSeconds(browser), 2.0f) << "whole seconds";
    r.take();
    delegate.onDJRBMainViewStopRecording(browser);
    // The prefix limits the comparison to the mixer's own messages.
    EXPECT_EQ(r.take("engine."), (Lines{"engine.updateRecordingStatus"}));
    EXPECT_FALSE(delegate.onDJRBMainViewIsRecording(browser));
    // Stopping the mix also releases both decks that were playing into it.
    EXPECT_FALSE(r.deckA().frictionOn());
    EXPECT_FALSE(r.deckB().frictionOn());
    EXPECT_EQ(delegate.onDJRBMainViewRecordedSeconds(browser), 2.0f) << "kept after the stop";
    EXPECT_TRUE(std::filesystem::exists(path));

    const std::string tone = SomeFileManagerUtils::pathInAppPrivate("take.wav");
    ASSERT_EQ(engine_test::WriteConstantWav(tone, 44100, 0.25f), "");
    // Returns the length of the file: 44100 frames are 1 s. The preview plays on sampler slot 9,
    // after the nine pads.
    EXPECT_FLOAT_EQ(delegate.onDJRBMainViewStartPreview(tone), 1.0f);
    EXPECT_TRUE(e.getDspEngine()->SamplerSampleIsPlaying(9));
    // No path stops the preview and gives a length of 0.
    EXPECT_EQ(delegate.onDJRBMainViewStartPreview(std::nullopt), 0.0f);
    EXPECT_FALSE(e.getDspEngine()->SamplerSampleIsPlaying(9));

    r.take();
    delegate.onDJRBMainViewDidClose(browser);
    // Closing the browser sends a status update even though nothing is being recorded any more.
    EXPECT_EQ(r.take(), (Lines{"engine.updateRecordingStatus"}));
}
