// The sampler side of the mixer model over the real sample library with our
// own factory samples: bank slots on the pads, the user copy of a factory
// bank, pad play and preview, the pads' headphone cue, and a sample recorded
// from a deck into a pad.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "audio/engine/DspEngine.h"
#include "audio/engine/WavFixture.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "libraries/samples/DJSamplesDatabase.h"
#include "model/support/CenterRig.h"

using model_test::CenterRig;

namespace {

DJSamplesDatabase& samples(const CenterRig& r) { return *r.center->samplesDatabase(); }

// The start-up step: every factory pack, then bank slot 0 on the pads.
void startUp(CenterRig& r) {
    // The packs come first, so that slot 0 has a bank for loadSamplerSlot to put on the pads.
    samples(r).loadPack1Pack2Pack3(true, true, true);
    r.engine->loadSamplerSlot(0);
}

// Asks the engine rather than the model, so it shows what was really loaded. 0 means the slot has
// no file; slots 0 to 8 are the pads and 9 is the preview.
float slotSeconds(const CenterRig& r, int slot) { return r.engine->getDspEngine()->GetSamplerSampleFileDuration(slot); }

// The loudest sample of the master output over `frames` frames.
float loudest(CenterRig& r, long frames, const std::function<float()>& input = {}) {
    // Mono input and stereo output in pieces of 128 frames, hence 128 and 256 floats. A count that
    // is not a multiple of 128 is rounded up to whole pieces.
    float peak = 0.0f;
    float in[128], out[256];
    for (long done = 0; done < frames; done += 128) {
        // The input function is called once per frame, so a generator keeps its phase from piece
        // to piece. Without a function the input is silence.
        for (float& v : in)
            v = input ? input() : 0.0f;
        EXPECT_TRUE(r.rig.hardware->Pump(128, in, 1, out));
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// Keeps every lamp message in order, so a test can check both how often the lamp lit and that no
// state was sent twice in a row.
struct MetronomeLog : AppEngineDeckDelegate {
    void onAppEngineDeckChangedStateForRecordingMetronome(AppEngineDeck&, bool on) override { states.push_back(on); }
    std::vector<bool> states;
};

}  // namespace

TEST(AppEngineSampler, StartUpPutsBankSlotZeroOnThePads) {
    CenterRig r;
    AppEngine& e = *r.engine;
    EXPECT_EQ(slotSeconds(r, 0), 0.0f) << "no bank before start-up";
    startUp(r);
    const auto bank = samples(r).getBankInSlot(0);
    ASSERT_TRUE(bank);
    EXPECT_TRUE(e.currentSlotBankIsFactory());
    EXPECT_FLOAT_EQ(e.getSamplesVolume(), bank->volume());
    int withFiles = 0;
    for (int pad = 0; pad < 9; ++pad) {
        const auto& entry = bank->entries()[static_cast<std::size_t>(pad)];
        EXPECT_EQ(e.getSamplePadTitle(pad), entry->title());
        EXPECT_EQ(e.getSamplePadVolume(pad), entry->volume());
        EXPECT_EQ(e.getSamplePadLooped(pad), entry->looped());
        // The engine holds a file exactly for those entries that are not empty.
        EXPECT_EQ(slotSeconds(r, pad) > 0.0f, !entry->isEmpty()) << pad;
        withFiles += entry->isEmpty() ? 0 : 1;
    }
    // Without at least one real file, the comparisons above could pass on a bank of nothing but
    // empty pads.
    EXPECT_GT(withFiles, 0);
}

// Every change of a pad's settings, or emptying it, copies a factory bank
// into a user bank first; the factory bank stays as it was.
TEST(AppEngineSampler, TheFirstPadChangeCopiesAFactoryBankOnce) {
    // Each entry is a name for the failure trace and one change, applied to pad 2 or to the master
    // volume.
    const std::vector<std::pair<const char*, std::function<void(AppEngine&)>>> changes = {
        {"volume", [](AppEngine& e) { e.setSamplePadVolume(2, 0.8f); }},
        {"pitch", [](AppEngine& e) { e.setSamplePadPitch(2, 0.3f); }},
        {"looped", [](AppEngine& e) { e.setSamplePadLooped(2, true); }},
        {"master", [](AppEngine& e) { e.setSamplesVolume(0.9f); }},
        {"empty", [](AppEngine& e) { e.setSamplePadEmpty(2); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A new rig for each change, because after the first one slot 0 no longer holds the
        // factory bank.
        CenterRig r;
        AppEngine& e = *r.engine;
        startUp(r);
        const auto factory = samples(r).getBankInSlot(0);
        // A copy by value: a pointer to the entry would follow any change and hide it from the
        // comparison below.
        const DJSamplesEntry before = *factory->entries()[2];
        const float factoryVolume = factory->volume();

        change(e);
        const auto copy = samples(r).getBankInSlot(0);
        // Stops here if no copy was made, since the checks below would then compare the factory
        // bank with itself.
        ASSERT_NE(copy, factory);
        EXPECT_EQ(copy->name(), factory->name() + " copy");
        EXPECT_FALSE(samples(r).isSlotFactory(0));
        EXPECT_FALSE(e.currentSlotBankIsFactory());
        e.setSamplePadVolume(5, 0.7f);
        EXPECT_EQ(samples(r).getBankInSlot(0), copy) << "a second change copies nothing";

        // Pad changes reach the bank only with this call, so the factory bank is compared after
        // it, when a write to the wrong bank would show.
        e.samplerSyncToDatabase();
        EXPECT_FALSE(e.currentSlotPendingUpdate());
        EXPECT_EQ(copy->entries()[5]->volume(), 0.7f);
        const DJSamplesEntry& after = *factory->entries()[2];
        EXPECT_EQ(after.fileName(), before.fileName());
        EXPECT_EQ(after.title(), before.title());
        EXPECT_EQ(after.volume(), before.volume());
        EXPECT_EQ(after.pitch(), before.pitch());
        EXPECT_EQ(after.looped(), before.looped());
        EXPECT_EQ(factory->volume(), factoryVolume);
    }
}

TEST(AppEngineSampler, ChangesGoBackIntoTheOldBankBeforeAnotherSlotLoads) {
    CenterRig r;
    AppEngine& e = *r.engine;
    startUp(r);
    // The first change puts the user copy into slot 0 and the next three stay with that copy,
    // which is why it is fetched after them.
    e.setSamplePadVolume(1, 0.9f);
    e.setSamplePadPitch(1, 0.2f);
    e.setSamplePadLooped(1, true);
    e.setSamplesVolume(0.6f);
    const auto copy = samples(r).getBankInSlot(0);
    EXPECT_NE(copy->entries()[1]->volume(), 0.9f) << "nothing written back yet";

    // Loading another slot first writes the pending pad settings into the bank being left, then
    // replaces them with those of the new one.
    e.loadSamplerSlot(1);
    EXPECT_EQ(copy->entries()[1]->volume(), 0.9f);
    EXPECT_EQ(copy->entries()[1]->pitch(), 0.2f);
    EXPECT_TRUE(copy->entries()[1]->looped());
    EXPECT_EQ(copy->volume(), 0.6f);
    EXPECT_EQ(e.currentSamplerSlot(), 1);
    // Copying the bank in slot 0 does not affect slot 1, which still holds a factory bank.
    EXPECT_TRUE(e.currentSlotBankIsFactory());
    const auto bank = samples(r).getBankInSlot(1);
    EXPECT_EQ(e.getSamplePadVolume(1), bank->entries()[1]->volume());
    EXPECT_EQ(e.getSamplesVolume(), bank->volume());

    // A slot without a bank leaves every pad without a file or title.
    samples(r).setBankInSlot(nullptr, 2);
    e.loadSamplerSlot(2);
    for (int pad = 0; pad < 9; ++pad) {
        EXPECT_EQ(slotSeconds(r, pad), 0.0f) << pad;
        // No bank gives no title at all, unlike a pad emptied within a bank, whose title is an
        // empty string.
        EXPECT_EQ(e.getSamplePadTitle(pad), std::nullopt) << pad;
    }
    // Bank slots outside 0..3 are ignored.
    for (int slot : {-1, 4}) {
        // Both ways of choosing a slot refuse these numbers, so the slot stays at 2 from the load
        // above.
        e.loadSamplerSlot(slot);
        e.setCurrentSamplerSlot(slot);
        EXPECT_EQ(e.currentSamplerSlot(), 2);
    }
}

TEST(AppEngineSampler, PadsPlayTheirFilesAndPadsOutsideTheNineAreIgnored) {
    CenterRig r;
    AppEngine& e = *r.engine;
    // The centre is made active before any audio is pumped, as in the other sampler tests that
    // pump.
    r.center->applicationDidBecomeActive();
    startUp(r);
    e.setSamplePadEmpty(3);
    EXPECT_EQ(e.getSamplePadTitle(3), "");
    EXPECT_EQ(slotSeconds(r, 3), 0.0f);
    EXPECT_EQ(e.samplerPadPlay(3, true), 0.0f) << "an empty pad";
    EXPECT_FALSE(e.samplerPadIsPlaying(3));

    // Starting a pad returns the length of its sample in seconds; 0 means there was nothing to
    // play.
    const float seconds = e.samplerPadPlay(0, true);
    EXPECT_GT(seconds, 0.0f);
    EXPECT_EQ(seconds, slotSeconds(r, 0));
    EXPECT_TRUE(e.samplerPadIsPlaying(0));
    EXPECT_GT(loudest(r, 2048), 0.0f);
    e.samplerPadPlay(0, false);
    EXPECT_FALSE(e.samplerPadIsPlaying(0));

    // Pad 9 would be the preview slot.
    e.previewPlayAtPath(samples(r).getBankInSlot(0)->entries()[0]->fullPath());
    // Emptied again, so that slot 9 is silent before the loop and the last check sees only what
    // the pad calls did.
    e.previewPlayAtPath(std::nullopt);
    // One below the pads, the preview slot's own number, and one past every slot.
    for (int pad : {-1, 9, 10}) {
        SCOPED_TRACE(pad);
        EXPECT_EQ(e.samplerPadPlay(pad, true), 0.0f);
        EXPECT_FALSE(e.samplerPadIsPlaying(pad));
        EXPECT_EQ(e.getSamplePadTitle(pad), std::nullopt);
        // The setters are ignored and the getters answer with 0 or false, so the 1.0 set here must
        // not come back.
        e.setSamplePadVolume(pad, 1.0f);
        e.setSamplePadEmpty(pad);
        EXPECT_EQ(e.getSamplePadVolume(pad), 0.0f);
        EXPECT_EQ(e.getSamplePadPitch(pad), 0.0f);
        EXPECT_FALSE(e.getSamplePadLooped(pad));
    }
    EXPECT_FALSE(r.engine->getDspEngine()->SamplerSampleIsPlaying(9));
}

TEST(AppEngineSampler, PreviewPlaysOnTheTenthSlotAndNoPathEmptiesItAlone) {
    CenterRig r;
    AppEngine& e = *r.engine;
    r.center->applicationDidBecomeActive();
    startUp(r);
    const std::string tone = SomeFileManagerUtils::pathInAppPrivate("preview.wav");
    ASSERT_EQ(engine_test::WriteConstantWav(tone, 22050, 0.5f), "");
    // A pad is started first, to show that starting and emptying the preview leaves it playing
    // with its file in place.
    const float padSeconds = e.samplerPadPlay(0, true);

    e.previewPlayAtPath(tone);
    // 22050 frames at 44100 Hz are 0.5 s.
    EXPECT_FLOAT_EQ(e.previewGetDuration(), 0.5f);
    EXPECT_TRUE(r.engine->getDspEngine()->SamplerSampleIsPlaying(9));
    e.previewPlayAtPath(std::nullopt);
    EXPECT_FALSE(r.engine->getDspEngine()->SamplerSampleIsPlaying(9));
    EXPECT_EQ(e.previewGetDuration(), 0.0f);
    EXPECT_TRUE(e.samplerPadIsPlaying(0)) << "the pads are not touched";
    EXPECT_EQ(slotSeconds(r, 0), padSeconds);

    // A file that cannot be opened leaves the preview empty and silent.
    e.samplerPadPlay(0, false);
    e.previewPlayAtPath("/no/such/preview.wav");
    EXPECT_EQ(e.previewGetDuration(), 0.0f);
    // Lets the end of the stopped pad run out of the output before exact silence is required.
    loudest(r, 512);
    EXPECT_EQ(loudest(r, 2048), 0.0f);
}

TEST(AppEngineSampler, HeadphoneSendFollowsThePadsSide) {
    CenterRig r;
    AppEngine& e = *r.engine;
    // Reads the value the mixer uses, so each check covers both the model and the engine.
    const auto sent = [&] { return r.engine->getDspEngine()->mMixer.mSamplerHeadphoneSend.load(); };
    EXPECT_EQ(e.samplerHeadphoneSend(), 0);
    // The send is 0 when off, otherwise 1 for side 0 and 2 for side 1. With the pads on side 1,
    // two presses therefore give 2 and then 0.
    e.setHpPadsDeck(1);
    std::vector<int> seen;
    for (int press = 0; press < 2; ++press) {
        e.incSamplerHeadphoneSend();
        EXPECT_EQ(sent(), e.samplerHeadphoneSend());
        seen.push_back(e.samplerHeadphoneSend());
    }
    EXPECT_EQ(seen, (std::vector{2, 0}));
    e.incSamplerHeadphoneSend();
    // Changing sides while the send is on moves it at once, from 2 to 1 and back, without another
    // press.
    e.setHpPadsDeck(0);
    EXPECT_EQ(e.samplerHeadphoneSend(), 1);
    EXPECT_EQ(sent(), 1);
    e.setHpPadsDeck(1);
    EXPECT_EQ(sent(), 2);
}

// The deck records the input into pad 4: the lamp blinks through the
// count-in at the deck's tempo, and the pad then plays what was recorded.
TEST(AppEngineSampler, ASampleRecordedFromADeckLandsOnItsPad) {
    // The input has to be enabled in this callback, because it sets the options of the rig's
    // hardware before the centre is built on it.
    CenterRig r(true, [](model_test::ModelRig& rig) { rig.hardwareOptions.inputAvailable = true; });
    AppEngine& e = *r.engine;
    AppEngineDeck& deck = r.deckA();
    MetronomeLog lamp;
    deck.setDelegate(&lamp);
    r.center->applicationDidBecomeActive();
    startUp(r);
    deck.engineDeck()->mpDspDeck->SetDetectedBPM(100.0f);
    deck.setPitch(1.5f);
    // The count-in follows the running tempo, detected tempo times pitch: 100 * 1.5 = 150 BPM.
    ASSERT_FLOAT_EQ(deck.getRunningBPM(), 150.0f);

    deck.startRecordingSampleForEntry(4);
    EXPECT_TRUE(deck.recordingSampleActive());
    EXPECT_EQ(e.lastRecordingEntry(), 4);
    EXPECT_EQ(slotSeconds(r, 4), 0.0f) << "the pad waits for its recording";
    // Starting a recording already counts as a pad change, so the factory bank in slot 0 is copied
    // before anything is recorded.
    EXPECT_EQ(samples(r).getBankInSlot(0)->name(), samples(r).findBankNamed("Electro FX")->name() + " copy");

    // The count-in: four beats of 17640 frames at 150 BPM, the lamp lit for
    // the first quarter of each. Ticks every 1024 frames see it change.
    long frame = 0;
    std::vector<long> lit;
    // Kept outside the lambda's calls, so the sine runs on without a jump from one pump to the
    // next.
    double phase = 0.0;
    const auto tone = [&] {
        phase += 2 * std::numbers::pi * 440.0 / 44100.0;
        return static_cast<float>(0.5 * std::sin(phase));
    };
    // One beat is 44100 * 60 / 150 = 17640 frames and four are 70560. The loop ends after 68 ticks
    // at frame 69632, 928 frames before the count-in is over.
    while (frame + 1024 < 4 * 17640) {
        ASSERT_TRUE(r.pump(1024, tone));
        frame += 1024;
        // Comparing sizes picks out ticks that sent a message. The lamp stays lit for 4410 frames,
        // so ticks 1024 frames apart cannot miss it.
        const std::size_t before = lamp.states.size();
        deck.lowPriorityUiTime();
        if (lamp.states.size() > before && lamp.states.back())
            lit.push_back(frame);
    }
    ASSERT_EQ(lit.size(), 4u);
    for (std::size_t i = 1; i < lit.size(); ++i)
        EXPECT_NEAR(lit[i] - lit[i - 1], 17640, 1024);
    // The lamp's delegate is told only of changes, so on and off must alternate.
    for (std::size_t i = 1; i < lamp.states.size(); ++i)
        EXPECT_NE(lamp.states[i], lamp.states[i - 1]);

    // The first 928 frames finish the count-in and the other 21124 are recorded, about 0.48 s,
    // which is why the length is checked loosely against 0.5.
    ASSERT_TRUE(r.pump(22052, tone));
    deck.stopRecordingSample();
    EXPECT_FALSE(deck.recordingSampleActive());
    // -1 means that no pad is waiting for a recording.
    EXPECT_EQ(e.lastRecordingEntry(), -1);
    // The entry is read after the stop, which is what gives it the new file and title.
    const auto entry = samples(r).getBankInSlot(0)->entries()[4];
    EXPECT_EQ(entry->title(), "Rec 1");
    EXPECT_EQ(entry->fullPath(), DJSamplesDatabase::pathForUserData() + "Rec 1.m4a");
    EXPECT_TRUE(std::filesystem::exists(entry->fullPath()));
    EXPECT_NEAR(slotSeconds(r, 4), 0.5f, 0.1f);
    EXPECT_EQ(e.getSamplePadTitle(4), "Rec 1");

    EXPECT_GT(e.samplerPadPlay(4, true), 0.0f);
    // Skips the first 1024 frames, so the level is measured once the pad is well under way.
    loudest(r, 1024);
    EXPECT_GT(loudest(r, 8192), 0.05f) << "the pad plays the tone";
}

// A stop during the count-in must leave no file and no title behind, and a further stop must do
// nothing.
TEST(AppEngineSampler, AStopBeforeAnythingWasRecordedOnlyResetsThePad) {
    CenterRig r(true, [](model_test::ModelRig& rig) { rig.hardwareOptions.inputAvailable = true; });
    AppEngine& e = *r.engine;
    r.center->applicationDidBecomeActive();
    startUp(r);
    e.startRecordingSampleForEntryWithBpm(4, 120.0f);
    // At 120 BPM the count-in is 4 * 22050 = 88200 frames, so 4096 frames end well inside it.
    ASSERT_TRUE(r.pump(4096));
    e.stopRecordingSample();
    EXPECT_EQ(e.lastRecordingEntry(), -1);
    EXPECT_EQ(slotSeconds(r, 4), 0.0f);
    EXPECT_FALSE(std::filesystem::exists(DJSamplesDatabase::pathForUserData() + "Rec 1.m4a"));
    // Stopping with no recording under way is allowed and changes nothing.
    e.stopRecordingSample();
    EXPECT_EQ(e.lastRecordingEntry(), -1);
}

// The engine holds one sample recording: a second start finishes the first
// onto its pad before it begins.
TEST(AppEngineSampler, ASecondRecordingFinishesTheFirstOntoItsPad) {
    CenterRig r(true, [](model_test::ModelRig& rig) { rig.hardwareOptions.inputAvailable = true; });
    AppEngine& e = *r.engine;
    r.center->applicationDidBecomeActive();
    startUp(r);
    const auto hum = [] { return 0.25f; };
    e.startRecordingSampleForEntryWithBpm(4, 600.0f);  // a count-in of 17640 frames
    // The whole count-in plus 8820 frames, so about 0.2 s of the constant input is recorded; the
    // length checks ask for more than half of that.
    ASSERT_TRUE(r.pump(17640 + 8820, hum));
    // No stop comes before this start: the start itself has to close the first recording and load
    // it onto pad 4.
    e.startRecordingSampleForEntryWithBpm(5, 600.0f);
    EXPECT_EQ(e.lastRecordingEntry(), 5);
    EXPECT_EQ(e.getSamplePadTitle(4), "Rec 1");
    EXPECT_GT(slotSeconds(r, 4), 0.1f);
    ASSERT_TRUE(r.pump(17640 + 8820, hum));
    e.stopRecordingSample();
    // The second recording takes the next number because "Rec 1" is already in use.
    EXPECT_EQ(e.getSamplePadTitle(5), "Rec 2");
    EXPECT_GT(slotSeconds(r, 5), 0.1f);
}
