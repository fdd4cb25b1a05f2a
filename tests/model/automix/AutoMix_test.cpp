// The automatic mix over both decks, and the operation timer.

#include <gtest/gtest.h>

#include "audio/engine/DspEngine.h"
#include "model/automix/AutoMix.h"
#include "model/automix/TimeMeasurement.h"
#include "model/support/CenterRig.h"
#include "model/support/CountingDelegates.h"

using model_test::CenterRig;
using model_test::EngineDelegateDouble;
using orbel::test::SongFormat;
using platform::media::MediaItemPtr;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Three items share one sound file, so only their ids 1 to 3 tell them apart and a test that
// matched by file would fail. The destructor body runs before the members are destroyed, so the
// engine lets go of engineDelegate while it still exists.
struct MixRig {
    MixRig() {
        song = r.rig.addSong("s.flac", {SongFormat::Flac, 1.0}, {"S", "", "", "", 0});
        items = {model_test::itemForFile(1, song), model_test::itemForFile(2, song), model_test::itemForFile(3, song)};
        r.engine->setDelegate(&engineDelegate);
    }
    ~MixRig() { r.engine->setDelegate(nullptr); }

    CenterRig r;
    // Must stay below r: members are built in declaration order, and this initializer reads r's
    // log.
    EngineDelegateDouble engineDelegate{r.rig.log};
    fs::path song;
    std::vector<MediaItemPtr> items;
};

}  // namespace

TEST(AutoMix, NextItemFollowsTheOtherDecksSong) {
    MixRig m;
    AutoMix mix;
    AppEngineDeck& a = m.r.deckA();
    AppEngineDeck& b = m.r.deckB();
    // With no media list there is nothing to offer, so the answer is null even for a valid deck.
    EXPECT_EQ(mix.nextItemFor(&a), nullptr);  // an empty list
    mix.setMediaList(m.items);
    EXPECT_EQ(mix.nextItemFor(nullptr), m.items[0]);
    EXPECT_EQ(mix.nextItemFor(&a), m.items[0]);  // deck B has no song

    struct Case {
        MediaItemPtr onB;
        MediaItemPtr forA;
    };
    // The song on deck B sets what deck A gets: after the first comes the second, and after the
    // last the list wraps to the first. Item 99 uses the same file but is not in the list, so the
    // search starts over at the first.
    const Case cases[] = {
        {m.items[0], m.items[1]},
        {m.items[2], m.items[0]},
        {model_test::itemForFile(99, m.song), m.items[0]},  // outside the list
    };
    for (const Case& c : cases) {
        b.openMediaItem(c.onB);
        EXPECT_EQ(mix.nextItemFor(&a), c.forA) << c.onB->persistentID;
    }
}

TEST(AutoMix, TheCrossfadeStartsThreeSecondsBeforeTheEnd) {
    MixRig m;
    const fs::path shortSong = m.r.rig.addSong("two.wav", {SongFormat::Wav, 2.0}, {"", "", "", "", 0});
    const fs::path longSong = m.r.rig.addSong("ten.wav", {SongFormat::Wav, 10.0}, {"", "", "", "", 0});
    AutoMix mix;
    mix.setEngine(m.r.engine);
    mix.setPlaying(&m.r.deckA());
    mix.calculateCrossFadeTime();  // no song: nothing known
    EXPECT_FALSE(mix.playNextTrack());
    EXPECT_EQ(mix.standbyDeck(), &m.r.deckB());

    // The start is a fraction of the song: (10 - 3) / 10 = 0.7 for ten seconds. Two seconds would
    // give (2 - 3) / 2 = -0.5, which is held at 0.
    for (const auto& [file, from] : {std::pair{shortSong, 0.0}, std::pair{longSong, 0.7}}) {
        ASSERT_TRUE(m.r.deckA().loadAudioPath(file.string()));
        // Cleared on each pass, so the check below shows that the calculation itself sets the
        // flag.
        mix.setPlayNextTrack(false);
        mix.calculateCrossFadeTime();
        EXPECT_DOUBLE_EQ(mix.autoCrossFadeFromPosition(), from) << file;
        EXPECT_TRUE(mix.playNextTrack());
    }
}

TEST(AutoMix, ThePositionTickMovesTheCrossfadeOnlyTowardTheStandbyDeck) {
    MixRig m;
    AutoMix mix;
    mix.setEngine(m.r.engine);
    AppEngineDeck& a = m.r.deckA();
    AppEngineDeck& b = m.r.deckB();
    mix.setAutoCrossFadeFromPosition(0.5);

    struct Case {
        AppEngineDeck* playing;
        float crossfade;
        double position;
        float after;
    };
    // With the start at 0.5, position 0.75 means (0.75 - 0.5) / 0.5 = 0.5 of the fade and 0.95
    // means 0.9. Deck A fades upward, so 0.5 cannot pull 0.8 back but 0.9 moves it. Deck B mirrors
    // this with 1 - 0.9 = 0.1. Position 0.4 lies before the start and changes nothing.
    const Case cases[] = {
        {&a, 0.8f, 0.75, 0.8f}, {&a, 0.8f, 0.95, 0.9f}, {&a, 0.0f, 0.4, 0.0f},
        {&b, 0.2f, 0.75, 0.2f}, {&b, 0.2f, 0.95, 0.1f}, {&b, 1.0f, 0.4, 1.0f},
    };
    for (const Case& c : cases) {
        mix.setPlaying(c.playing);
        c.playing->setFrictionOn(true);
        m.r.engine->setCrossfade(c.crossfade);
        mix.deckPosition(*c.playing, c.position);
        EXPECT_FLOAT_EQ(m.r.engine->crossfade(), c.after) << c.playing->index() << " " << c.position;
    }

    // Only the playing deck, while it plays, moves it; the first move starts the standby deck once.
    mix.setPlaying(&a);
    m.r.engine->setCrossfade(0.0f);
    // Two ticks that must be ignored: one from the standby deck, then one from the playing deck
    // with its friction off, which counts as not playing.
    mix.deckPosition(b, 0.9);
    a.setFrictionOn(false);
    mix.deckPosition(a, 0.9);
    EXPECT_EQ(m.r.engine->crossfade(), 0.0f);
    a.setFrictionOn(true);
    b.setFrictionOn(false);
    // Arms the start of the standby deck. The next tick uses the flag up, so later ticks do not
    // start that deck again.
    mix.setPlayNextTrack(true);
    m.r.take();
    mix.deckPosition(a, 0.75);
    EXPECT_TRUE(b.frictionOn());
    EXPECT_FALSE(mix.playNextTrack());
    EXPECT_FLOAT_EQ(m.r.engine->crossfade(), 0.5f);
    EXPECT_EQ(m.r.take("engine."), Lines{"engine.updateCrossFade"});

    // At the end the playing deck stops, loads the next song and hands over.
    mix.setMediaList(m.items);
    // Deck B holds no song here, so the next item for deck A is the first of the list.
    mix.deckPosition(a, 1.0);
    EXPECT_FLOAT_EQ(m.r.engine->crossfade(), 1.0f);
    EXPECT_FALSE(a.frictionOn());
    EXPECT_EQ(a.mediaItem(), m.items[0]);
    EXPECT_EQ(mix.playing(), &b);
}

TEST(AutoMix, ARunStartsDeckAAndLoadsDeckBASecondLater) {
    MixRig m;
    AutoMix mix;
    m.r.engine->setCrossfade(0.5f);
    // Empties the log of the call made by the setup above, leaving only what the run causes.
    m.r.take();
    mix.runInEngineMediaList(m.r.engine, m.items);
    EXPECT_EQ(m.r.engine->crossfade(), 0.0f);
    EXPECT_EQ(m.r.take("engine."), Lines{"engine.updateCrossFade"});
    EXPECT_EQ(mix.playing(), &m.r.deckA());
    EXPECT_EQ(m.r.deckA().mediaItem(), m.items[0]);
    EXPECT_TRUE(m.r.deckA().frictionOn());
    EXPECT_TRUE(m.r.deckB().motorOn());
    EXPECT_FALSE(m.r.deckB().frictionOn());
    EXPECT_FALSE(m.r.deckB().mediaItem());
    // Deck B's load waits on the run loop, so the clock has to move a full second before the item
    // appears. Deck A holds the first item by then, hence the second for deck B.
    m.r.rig.step(1.0);
    EXPECT_EQ(m.r.deckB().mediaItem(), m.items[1]);
}

namespace {

// Counts the measured calls and keeps each reported count in order.
struct Timed {
    void work() { ++calls; }
    void fps(int count) { reports.push_back(count); }
    int calls = 0;
    std::vector<int> reports;
};

}  // namespace

TEST(TimeMeasurement, ReportsTheCountAtMostOnceASecondFromTheFirstCall) {
    auto clock = std::make_shared<platform::runloop::TestClock>(100.0);
    platform::runloop::RunLoop::main().reset(clock);
    auto timed = std::make_shared<Timed>();
    TimeMeasurement measurement;
    measurement.setMeasureTargetSelector(timed, &Timed::work);
    measurement.setFpsUpdate(NXTargetAction::createWithTargetWithAction(timed, &Timed::fps));

    measurement.measure();
    EXPECT_EQ(timed->reports, std::vector<int>{1});
    // These calls fall at 100.3, 100.6 and 100.9, all before 101, a second after the first report,
    // so they are counted but not reported.
    for (int i = 0; i < 3; ++i) {
        clock->advance(0.3);
        measurement.measure();
    }
    EXPECT_EQ(timed->reports, std::vector<int>{1});
    // The clock reaches 101.1, past 101, so the three held calls and this one are reported as 4.
    // The next report is due a second after this call, at 102.1, not at 102.
    clock->advance(0.2);
    measurement.measure();
    EXPECT_EQ(timed->reports, (std::vector<int>{1, 4}));
    EXPECT_EQ(timed->calls, 5);
    EXPECT_EQ(measurement.accumulatorCount(), 0);
    EXPECT_DOUBLE_EQ(measurement.nextDisplay(), 102.1);
    // The main run loop is shared by the whole process, so the test clock must not stay in it.
    platform::runloop::RunLoop::main().reset();
}
