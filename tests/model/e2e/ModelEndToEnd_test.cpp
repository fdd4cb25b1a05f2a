// Two songs through the whole model: picked, analysed, played, synced,
// looped, cued, recorded as a mix, and the state written on resigning.
// The test plays the shell's part: one display frame is both platters'
// physics, a piece of audio through the null device and the mixer's frame
// update, with the mixer's 0.1 s update every sixth frame. The frames run
// far faster than a device would ask for them, so after each one the shell
// waits until the decks' stream loaders hold what the decks play next: a
// real device leaves them a block's time for that.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/DspEngine.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/physics/DeckPhisic.h"
#include "model/songs/DJSong.h"
#include "model/songs/DJSongsDatabase.h"
#include "model/support/BeatSongs.h"
#include "model/support/CenterRig.h"
#include "platform/defaults/UserDefaults.h"
#include "pymo/AudioFile.h"
#include "pymo/ThreadAudioStream.h"
#include "tessel/zenta/engine/Deck.h"

using model_test::CenterRig;
namespace fs = std::filesystem;

namespace {

constexpr int kFrame = 768;  // six device pieces, about 17 ms
constexpr double kFrameSeconds = kFrame / 44100.0;

class LoopWatch : public AppEngineDeckDelegate {
public:
    void onAppEngineDeckPositionOnStartLoop(AppEngineDeck&) override { ++wraps; }
    int wraps = 0;
};

// The stream of the deck's song holds the block the deck plays from and the
// one after it (or the song ends before).
bool streamCaughtUp(const DspEngineDeck& deck) {
    if (!deck.mpThreadStream)
        return true;
    const Pymo::AudioStream& stream = deck.mpThreadStream->mStream;
    if (stream.mBlockFrames == 0)
        return true;
    const auto held = [&](int block) {
        if (block >= stream.mBlockCount)
            return true;
        for (const auto& buffer : stream.mStreamBuffers)
            if (buffer.Valid() && buffer.mBlockIndex.load() == block)
                return true;
        return false;
    };
    const int block = deck.mpDspDeck->GetFrame() / stream.mBlockFrames;
    return held(block) && held(block + 1);
}

struct Shell {
    CenterRig& r;
    long frames = 0;

    void frame() {
        r.rig.step(kFrameSeconds);
        const double t = r.rig.now();
        r.center->deckPhisicA()->processWithTime(t);
        r.center->deckPhisicB()->processWithTime(t);
        ASSERT_TRUE(r.pump(kFrame));
        ASSERT_TRUE(waitForLoaders());
        r.engine->displayLinkTime();
        if (++frames % 6 == 0)
            r.engine->lowPriorityUiTime();
    }
    bool waitForLoaders() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!streamCaughtUp(*r.deckA().engineDeck()) || !streamCaughtUp(*r.deckB().engineDeck())) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void run(double seconds) {
        for (long n = std::lround(seconds / kFrameSeconds); n > 0; --n) {
            frame();
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
};

// The power of one frequency in the left channel over [from, from + seconds)
// (Goertzel).
double powerAt(const std::vector<float>& left, double hz, double from, double seconds) {
    const auto begin = static_cast<std::size_t>(from * 44100.0);
    const auto end = std::min(left.size(), static_cast<std::size_t>((from + seconds) * 44100.0));
    const double k = 2.0 * std::cos(2.0 * std::numbers::pi * hz / 44100.0);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double s0 = left[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

}  // namespace

TEST(ModelEndToEnd, TwoSongsPlayedSyncedLoopedCuedAndRecorded) {
    // 1. Two songs of different tones in the library; the centre set up and active.
    CenterRig r(true, [](model_test::ModelRig& rig) {
        const model_test::BeatSong songs[] = {{40.0, 120.0, 220.0}, {40.0, 126.0, 1760.0}};
        for (int i = 0; i < 2; ++i) {
            const auto path = rig.musicFolder() / (std::string(i == 0 ? "a" : "b") + ".wav");
            model_test::writeBeatSong(path, songs[i]);
            orbel::test::tagSong(path, {i == 0 ? "A song" : "B song", "X", "Album", "", static_cast<unsigned>(i + 1)});
        }
        rig.scanLibrary();
    });
    r.center->loadSettings();
    r.engine->setAutoBPM(0);
    r.center->applicationDidBecomeActive();
    Shell shell{r};
    AppEngineDeck& a = r.deckA();
    AppEngineDeck& b = r.deckB();

    // 2. Song A played for 2 s.
    ASSERT_TRUE(r.pickAndAnalyse(a, 0));
    ASSERT_NEAR(a.getBPM(), 120.0f, 1.0f);
    a.playbackToOn();
    shell.run(2.0);
    EXPECT_NEAR(a.engineDeck()->GetPosition() * (a.getDurationSeconds() - 1.0 / 44100.0), 2.0, 0.1);
    EXPECT_FLOAT_EQ(a.engineDeck()->mpDspDeck->mSpeed.load(), 1.0f);

    // 3. Song B synced to A.
    ASSERT_TRUE(r.pickAndAnalyse(b, 1));
    ASSERT_NEAR(b.getBPM(), 126.0f, 1.0f);
    b.playbackToOn();
    shell.run(0.5);
    b.syncToOtherDeck();
    EXPECT_NEAR(b.pitch(), 120.0f / 126.0f, 0.005f * 120.0f / 126.0f);
    shell.run(2.0);
    EXPECT_GE(b.beatDrift(), 0.0f);
    EXPECT_LT(b.beatDrift(), 0.1f);

    // 4. A one-beat loop on A; a cue on B.
    LoopWatch watch;
    a.setDelegate(&watch);
    a.setLoopIndex(5);
    ASSERT_TRUE(a.loopIsActive());
    std::vector<double> wrapTimes;
    for (int n = 0; n < std::lround(2.2 / kFrameSeconds); ++n) {
        const int before = watch.wraps;
        shell.frame();
        ASSERT_FALSE(HasFatalFailure());
        if (watch.wraps != before) {
            wrapTimes.push_back(r.rig.now());
            EXPECT_FLOAT_EQ(r.center->deckPhisicA()->getDegrees(), static_cast<float>(a.degreesForLoopBegin()));
        }
    }
    ASSERT_GE(wrapTimes.size(), 4u);
    for (std::size_t i = 1; i < wrapTimes.size(); ++i)
        EXPECT_NEAR(wrapTimes[i] - wrapTimes[i - 1], 0.5, 2 * kFrameSeconds) << "wrap " << i;
    a.setDelegate(nullptr);
    a.setLoopIndex(0);

    b.storeCuePosition(0);
    ASSERT_TRUE(b.isCueReady(0));
    const double cue = b.songForMedia()->cues()[0].position();
    b.setPlaybackPosition(0.9f);
    b.goToCuePosition(0);
    EXPECT_NEAR(b.engineDeck()->GetPosition(), cue, 1e-4);
    const auto record = r.center->songsDatabase()->findSongByMediaItem(*b.mediaItem());
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->cues()[0].ready());
    EXPECT_NEAR(record->cues()[0].position(), cue, 1e-6);  // as the record's text keeps it

    // 5. The mix recorded: 2 s of A, then 2 s of B.
    const std::string folder = SomeFileManagerUtils::pathInAppPrivate("performance");
    SomeFileManagerUtils::createDirectoryAtPath(folder);
    const std::string path = folder + "/Mix.wav";
    r.engine->setCrossfade(0.0f);
    ASSERT_TRUE(r.engine->recordStart(path));
    const long start = shell.frames;
    shell.run(2.0);
    r.engine->setCrossfade(1.0f);
    shell.run(2.0);
    const double pumped = (shell.frames - start) * kFrameSeconds;
    r.engine->recordStop();
    EXPECT_FALSE(a.frictionOn());
    EXPECT_FALSE(b.frictionOn());

    Pymo::AudioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    const auto frames = file.DurationFrames();
    EXPECT_NEAR(static_cast<double>(frames), pumped * 44100.0, 256.0);
    file.SetMaxFrames(4096);
    std::vector<float> left(frames), right(frames);
    for (unsigned long long at = 0; at < frames; at += 4096) {
        float* out[2] = {left.data() + at, right.data() + at};
        ASSERT_TRUE(file.Read(out, at, std::min<unsigned long long>(4096, frames - at), false)) << at;
    }
    float peak = 0.0f;
    for (const float v : left)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f) << "not silent";
    // Each song's tone at the speed it plays.
    const double toneA = 220.0 * a.pitch();
    const double toneB = 1760.0 * b.pitch();
    EXPECT_GT(powerAt(left, toneA, 0.5, 1.0), 10.0 * powerAt(left, toneB, 0.5, 1.0)) << "first half: A";
    EXPECT_GT(powerAt(left, toneB, 2.5, 1.0), 10.0 * powerAt(left, toneA, 2.5, 1.0)) << "second half: B";

    // 6. Resigning: the settings and the tempo cache on disk, a good termination.
    r.center->saveSettings();
    r.center->applicationWillResignActive();
    EXPECT_TRUE(fs::exists(AppCenter::pathForSettings()));
    EXPECT_TRUE(fs::exists(r.center->songsDatabase()->dbPath()));
    EXPECT_FALSE(platform::UserDefaults(r.rig.userDefaults->file()).boolForKey("BadAppTermination"));
}
