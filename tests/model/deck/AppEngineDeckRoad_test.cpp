// The road of a song onto a deck: picking, the copy, the ready states, the
// analysis, auto-play, the end of the track and the start-up songs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "audio/engine/DspEngine.h"
#include "audio/import/AVAssetExporter.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/deck/AutoMix.h"
#include "model/songs/DJSongsDatabase.h"
#include "model/support/CenterRig.h"
#include "platform/defaults/Value.h"
#include "platform/export/FileUrl.h"
#include "tessel/zenta/engine/Deck.h"

using model_test::CenterRig;
using orbel::test::SongFormat;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Logs "<name>.<event>" for every deck event; the two progress forms with an
// amount only when told to answer them.
class RoadDelegate : public AppEngineDeckDelegate {
public:
    // The log is shared, not owned, and must outlive the delegate. The name keeps two decks apart
    // in it.
    RoadDelegate(model_test::CallLog& log, std::string name, bool amounts = false)
        : log_(log), name_(std::move(name)), amounts_(amounts) {}
    void onAppEngineDeckFileImportStarts(AppEngineDeck&) override { add("importStarts"); }
    void onAppEngineDeckFileImportEnds(AppEngineDeck&) override { add("importEnds"); }
    void onAppEngineDeckCleanup(AppEngineDeck&) override { add("cleanup"); }
    void onAppEngineDeckCanStartPlayback(AppEngineDeck&) override { add("canStartPlayback"); }
    void onAppEngineDeckWaveformLoadStarts(AppEngineDeck&) override { add("waveformLoadStarts"); }
    void onAppEngineDeckWaveformUpdate(AppEngineDeck&) override { add("waveformUpdate"); }
    void onAppEngineDeckWaveformUpdateAmount(AppEngineDeck&, float) override { add("waveformUpdateAmount"); }
    // Decides which form of progress the deck reports. If true, it sends the waveform event with
    // an amount; if false, it sends the plain one. The matching analysis answer decides whether a
    // progress event is sent at all.
    bool answersOnAppEngineDeckWaveformUpdateAmount() const override { return amounts_; }
    void onAppEngineDeckPreanalisysStart(AppEngineDeck&) override { add("preanalisysStart"); }
    void onAppEngineDeckPreanalisysUpdate(AppEngineDeck&, float) override { add("preanalisysUpdate"); }
    bool answersOnAppEngineDeckPreanalisysUpdate() const override { return amounts_; }
    void onAppEngineDeckPreanalisysEnd(AppEngineDeck&) override { add("preanalisysEnd"); }
    void onAppEngineDeckPreanalisysDisplay(AppEngineDeck&) override { add("preanalisysDisplay"); }
    void onAppEngineDeckSyncInfoChanged(AppEngineDeck&) override { add("syncInfoChanged"); }
    void onAppEngineDeckUpdatePlayStatus(AppEngineDeck&) override { add("updatePlayStatus"); }
    void onAppEngineDeckUpdateLoop(AppEngineDeck&) override { add("updateLoop"); }
    void onAppEngineDeckCueUpdatedIndex(AppEngineDeck&, int cue) override { add("cue " + std::to_string(cue)); }

private:
    // The dot after the name lets a test take one deck's lines by prefix, as in take("A.").
    void add(const std::string& what) { log_.add(name_ + "." + what); }
    model_test::CallLog& log_;
    std::string name_;
    bool amounts_;
};

bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines of the log, for a wait on what other threads bring.
bool logged(CenterRig& r, const std::string& line) { return contains(r.rig.log.lines(), line); }

// Searching backwards from position 0 can match only at the start of the line, so this drops lines
// that begin with the prefix and keeps those that hold it further in.
Lines without(Lines lines, const std::string& prefix) {
    lines.erase(
        std::remove_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }),
        lines.end());
    return lines;
}

// Reads back the file in which a deck remembers its last pick, the query and the index of the
// song. The result is empty when the file has been removed.
std::optional<platform::Value> deckQuery(int deck) {
    return platform::ReadPlistFile(
        SomeFileManagerUtils::pathInAppPrivate("DeckQuery-" + std::to_string(deck) + ".plist"));
}

// Three songs of the library, listed by title: "One", "Three", "Two".
void threeSongs(model_test::ModelRig& rig, double seconds = 2.0) {
    // Rows passed to chooseSong follow the title order, not the order of adding, so row 1 is
    // "Three" and row 2 is "Two".
    rig.addSong("a.flac", {SongFormat::Flac, seconds}, {"One", "X", "Album", "", 1});
    rig.addSong("b.flac", {SongFormat::Flac, seconds}, {"Two", "X", "Album", "", 2});
    rig.addSong("c.flac", {SongFormat::Flac, seconds}, {"Three", "X", "Album", "", 3});
    rig.scanLibrary();
}

// A WAV of `frames` silent 16-bit stereo frames.
void writeWav(const fs::path& path, std::uint32_t frames) {
    std::string bytes = "RIFF";
    // WAV numbers are little-endian, so the low byte goes first whatever the machine's own order
    // is.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>(v >> 8);
    };
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus 4 bytes
    // a frame. One frame gives 40.
    u32(36 + frames * 4);
    bytes += "WAVEfmt ";
    u32(16);
    // The format fields in their fixed order: PCM, 2 channels, the frame rate, bytes per second
    // (44100 * 4), 4 bytes a frame and 16 bits a sample.
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    bytes += "data";
    u32(frames * 4);
    bytes.append(frames * 4, '\0');
    orbel::test::writeBytes(path, bytes);
}

class AutoMixDouble : public AutoMix {
public:
    // Counts the reports for each deck and ignores the position. The deck's index is used
    // directly, so it has to be 0 or 1.
    void deckPosition(AppEngineDeck& deck, double) override { ++reports[deck.index()]; }
    int reports[2] = {0, 0};
};

}  // namespace

TEST(AppEngineDeck, ThePickerOpensOnceAndLowersThePauseOnce) {
    CenterRig r;
    threeSongs(r.rig);
    AppEngineDeck& deck = r.deckA();
    // The pause is a nested count that may not start at zero, so the test compares against this
    // value.
    const int base = r.engine->nestedPreanalisysPause();

    deck.showMediaPicker();
    const auto picker = r.rig.panels->lastMediaSelector();
    ASSERT_TRUE(picker && picker->shown());
    // While the picker is up, a further request from either deck must neither open another nor
    // raise the pause again, since one closing lowers it just once.
    deck.showMediaPicker();
    r.deckB().showMediaPicker();
    EXPECT_EQ(r.rig.panels->lastMediaSelector(), picker);
    EXPECT_EQ(r.engine->nestedPreanalisysPause(), base + 1);

    picker->cancel();
    // A second cancel, like the second pick below, must not lower the count below where it began.
    picker->cancel();
    EXPECT_FALSE(picker->shown());
    EXPECT_FALSE(r.center->mediaSelector());
    EXPECT_EQ(r.engine->nestedPreanalisysPause(), base);

    deck.showMediaPicker();
    r.rig.chooseSong(1);
    r.rig.panels->lastMediaSelector()->pick();
    r.rig.panels->lastMediaSelector()->pick();
    EXPECT_EQ(r.engine->nestedPreanalisysPause(), base);
    // The choice is handled 0.2 s later.
    r.rig.step(0.19);
    EXPECT_FALSE(deck.exporter());
    r.rig.step(0.01);
    // The copy may still be running or may already be done by now, and either shows that the
    // choice was handled.
    EXPECT_TRUE(deck.exporter() || deck.canPlay());
    ASSERT_TRUE(r.rig.pumpUntil([&] { return deck.canPlay(); }));
    EXPECT_EQ(deck.mediaItem()->title, "Three");
}

TEST(AppEngineDeck, APickedSongIsCopiedOpenedAndAnalysedIntoItsRecord) {
    CenterRig r;
    r.rig.addSong("long.flac", {SongFormat::Flac, 40.0, 2, 110.0}, {"Long", "X", "", "", 1});
    r.rig.scanLibrary();
    AppEngineDeck& deck = r.deckA();
    RoadDelegate delegate(r.rig.log, "A", true);
    deck.setDelegate(&delegate);
    // Empties the log, so the event list checked below starts with the pick.
    r.take();

    ASSERT_TRUE(r.pickAndLoad(deck, 0));
    deck.preanalisysPause(true);  // holds the analysis so its timers can tick
    const auto item = deck.mediaItem();
    const std::string copy =
        (AVAssetExporter::destinationFolder() / ("D0-" + std::to_string(item->persistentID) + ".flac")).string();
    EXPECT_EQ(deck.audioPath(), copy);
    EXPECT_TRUE(fs::exists(copy));
    // The song has no album and no tempo, so those lines are left out of the text.
    EXPECT_EQ(deck.mediaText(), "Title: Long\n\nDuration: 00:00:40\n\n");

    // The held analysis gives a stable point to wait for. One second of rig time then lets the
    // progress timer tick before the analysis is released.
    ASSERT_TRUE(r.rig.pumpUntil([&] { return logged(r, "A.waveformLoadStarts"); }));
    r.rig.step(1.0);
    deck.preanalisysPause(false);
    ASSERT_TRUE(r.rig.pumpUntil([&] { return logged(r, "A.preanalisysDisplay"); }));

    const Lines lines = without(r.take("A."), "A.cue");
    // The copy starts by clearing the deck.
    const Lines expected{
        "A.syncInfoChanged",     "A.cleanup",    "A.syncInfoChanged",  "A.importStarts",    "A.importEnds",
        "A.updatePlayStatus",    "A.updateLoop", "A.canStartPlayback", "A.syncInfoChanged", "A.waveformLoadStarts",
        "A.waveformUpdateAmount"};
    ASSERT_GE(lines.size(), expected.size());
    // Compares the opening run of events in exact order. What follows depends on how fast the
    // analysis goes, so those events are checked for presence alone.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
    for (const char* event : {"A.waveformUpdate", "A.preanalisysStart", "A.preanalisysEnd", "A.preanalisysDisplay"})
        EXPECT_TRUE(contains(lines, event)) << event;

    // The results must reach the song's database record as well as the deck, because the record is
    // found again by the media item.
    const auto record = r.center->songsDatabase()->findSongByMediaItem(*item);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->haveWaveform());
    EXPECT_TRUE(record->haveBeats());
    EXPECT_GT(record->bpm(), 0.0f);
    EXPECT_NE(record->level(), 0.0f);
    EXPECT_TRUE(deck.hasFullAnalisys());
    EXPECT_TRUE(deck.waveData().has_value());
    EXPECT_FALSE(deck.beatsList().empty());
    EXPECT_TRUE(fs::exists(DJSongsDatabase::pathForBeatsAndBpmDataForItem(*item)));
    r.take();
    // Called by hand, because the timer may not tick again once the analysis is done. A delegate
    // that answers the amount form gets this one event.
    deck.preanalisysUpdateTick();
    EXPECT_EQ(r.take("A."), Lines{"A.preanalisysUpdate"});
}

TEST(AppEngineDeck, TheNonAnsweringDelegateGetsThePlainWaveformTick) {
    CenterRig r;
    r.rig.addSong("long.flac", {SongFormat::Flac, 40.0}, {"Long", "X", "", "", 1});
    r.rig.scanLibrary();
    AppEngineDeck& deck = r.deckA();
    RoadDelegate plain(r.rig.log, "P");
    deck.setDelegate(&plain);
    ASSERT_TRUE(r.pickAndLoad(deck, 0));
    deck.preanalisysPause(true);
    ASSERT_TRUE(r.rig.pumpUntil([&] { return logged(r, "P.waveformLoadStarts"); }));
    r.take();
    r.rig.step(1.0);
    // The same second of rig time gives one event here too, but in the form without an amount.
    EXPECT_EQ(r.take("P."), Lines{"P.waveformUpdate"});
    deck.preanalisysPause(false);
    ASSERT_TRUE(r.rig.pumpUntil([&] { return logged(r, "P.preanalisysDisplay"); }));
    r.take();
    deck.preanalisysUpdateTick();
    // Analysis progress has no plain form, so a delegate that does not answer it hears nothing.
    EXPECT_EQ(r.take("P."), Lines{});
}

TEST(AppEngineDeck, ReadyStatesFollowTheFilesTheSongHas) {
    CenterRig r;
    threeSongs(r.rig, 1.0);
    AppEngineDeck& deck = r.deckA();
    RoadDelegate delegate(r.rig.log, "A");
    deck.setDelegate(&delegate);

    ASSERT_TRUE(r.pickAndLoad(deck, 0));
    const auto item = deck.mediaItem();
    // The analysis has to be finished first, since it writes the two files that the cases take
    // away.
    ASSERT_TRUE(r.rig.pumpUntil([&] { return logged(r, "A.preanalisysDisplay"); }));
    const std::string beats = DJSongsDatabase::pathForBeatsAndBpmDataForItem(*item);
    const std::string waveform = DJSongsDatabase::pathForWaveformDataForItem(*item);
    // Clearing deletes the copy: keep one of our own to load.
    const fs::path song = r.rig.home.path() / "song.flac";
    fs::copy_file(deck.audioPath(), song);
    RoadDelegate other(r.rig.log, "B");
    // Deck B listens too, because loading a song on A also tells the other deck that the sync
    // information changed.
    r.deckB().setDelegate(&other);

    struct Case {
        const char* name;
        std::vector<std::string> remove;
        Lines expected;
        bool full;
    };
    // The cases run from most files to fewest, because the loop never puts a removed file back.
    // With both files present the display event needs no new analysis.
    const Case cases[] = {
        {"both files",
         {},
         {"A.updatePlayStatus", "A.updateLoop", "A.canStartPlayback", "A.waveformUpdate", "A.preanalisysDisplay",
          "A.syncInfoChanged", "B.syncInfoChanged"},
         true},
        {"waveform only",
         {beats},
         {"A.updatePlayStatus", "A.updateLoop", "A.canStartPlayback", "A.waveformUpdate", "A.syncInfoChanged",
          "B.syncInfoChanged"},
         false},
        {"no files",
         {beats, waveform},
         {"A.updatePlayStatus", "A.updateLoop", "A.canStartPlayback", "A.syncInfoChanged", "B.syncInfoChanged"},
         false},
    };
    for (const auto& c : cases) {
        deck.clear();
        // Removing a file that is already gone is no error, so the last case may name the beats
        // file again.
        for (const auto& file : c.remove)
            fs::remove(file);
        // Drops what clear() logged, so the comparison covers the load alone.
        r.take();
        ASSERT_TRUE(deck.loadAudioPath(song.string())) << c.name;
        EXPECT_EQ(without(r.take(), "A.cue"), c.expected) << c.name;
        EXPECT_EQ(deck.hasFullAnalisys(), c.full) << c.name;
    }
}

TEST(AppEngineDeck, AFileThatCannotPlayLeavesTheDeckEmptyAndSilent) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    RoadDelegate delegate(r.rig.log, "A");
    deck.setDelegate(&delegate);
    const fs::path garbage = r.rig.home.path() / "garbage.mp3";
    orbel::test::writeBytes(garbage, std::string(5000, 'x'));
    // A well-formed file can be unplayable too: this one has a correct header but a single frame.
    const fs::path oneFrame = r.rig.home.path() / "one.wav";
    writeWav(oneFrame, 1);
    for (const fs::path& file : {garbage, oneFrame}) {
        r.take();
        EXPECT_FALSE(deck.loadAudioPath(file.string())) << file;
        // The condition is never true, so this pumps for the whole 0.2 s and gives late events a
        // chance to show up.
        r.rig.pumpUntil([] { return false; }, 0.2);
        EXPECT_EQ(r.take("A."), Lines{}) << file;
        EXPECT_FALSE(deck.canPlay());
    }
}

TEST(AppEngineDeck, TheSongSwitchWarningAsksOnlyAPlayingDeck) {
    CenterRig r;
    threeSongs(r.rig, 1.0);
    AppEngineDeck& deck = r.deckA();
    r.engine->setSongSwitchWarning(1);
    ASSERT_TRUE(r.pickAndLoad(deck, 0));

    // Stopped: no question.
    r.take();
    ASSERT_TRUE(r.pickAndLoad(deck, 1));
    EXPECT_TRUE(r.rig.alerts->showing().empty());
    EXPECT_EQ(deck.mediaItem()->title, "Three");

    deck.playbackToOn();
    // The item and the query file are kept from before the question, to show that answering No
    // changes neither.
    const auto playing = deck.mediaItem();
    const auto savedQuery = deckQuery(0);
    deck.showMediaPicker();
    r.rig.chooseSong(2);
    r.rig.panels->lastMediaSelector()->pick();
    r.take();
    // The question comes when the pick is handled, 0.2 s after the picker closes, and not at the
    // pick itself.
    r.rig.step(0.2);
    EXPECT_EQ(r.take("alert."), Lines{"alert.show Song Switch Warning|Stop playback and load new song?|No|Yes"});
    // Button 0 is No. The old song must go on playing, and the memory file must not have been
    // rewritten before the answer.
    ASSERT_TRUE(r.rig.alerts->press(0));
    r.rig.pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(deck.mediaItem(), playing);
    EXPECT_TRUE(deck.frictionOn());
    EXPECT_EQ(deckQuery(0), savedQuery);
    EXPECT_EQ(r.engine->songSwitchWarning(), 1);

    deck.showMediaPicker();
    r.rig.chooseSong(2);
    r.rig.panels->lastMediaSelector()->pick();
    r.rig.step(0.2);
    const fs::path settings = AppCenter::pathForSettings();
    // Removed first, so finding the file after the press proves that the answer was saved at once.
    fs::remove(settings);
    // Button 1 is Yes. It loads the song and also turns the warning off, so the setting goes from
    // 1 to 0.
    ASSERT_TRUE(r.rig.alerts->press(1));
    EXPECT_EQ(r.engine->songSwitchWarning(), 0);
    EXPECT_TRUE(fs::exists(settings));
    ASSERT_TRUE(r.rig.pumpUntil([&] { return deck.canPlay(); }));
    EXPECT_EQ(deck.mediaItem()->title, "Two");
    EXPECT_EQ(deckQuery(0)->find("index")->toInteger(), 2);
}

TEST(AppEngineDeck, AnItemThatIsNoPlayableMusicClearsTheDeck) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    RoadDelegate delegate(r.rig.log, "A");
    deck.setDelegate(&delegate);
    // The deck needs a playable song to lose, or an empty deck would pass the checks without
    // clearing anything. The end of the loop loads it again for the second item.
    deck.openDemoPath("Fool.mp3");
    ASSERT_TRUE(deck.canPlay());
    platform::media::MediaItem video;
    video.mediaType = 2;
    video.assetURL = "file:///nowhere.mp3";
    platform::media::MediaItem noUrl;
    for (const auto& item : {video, noUrl}) {
        r.take();
        deck.openMediaItem(std::make_shared<platform::media::MediaItem>(item));
        EXPECT_FALSE(deck.canPlay());
        EXPECT_FALSE(deck.exporter());
        EXPECT_TRUE(contains(r.take(), "A.cleanup"));
        deck.openDemoPath("Fool.mp3");
    }
}

TEST(AppEngineDeck, AnItemsPictureBecomesTheArtworkTexture) {
    CenterRig r;
    const fs::path song = r.rig.addSong("pic.mp3", {SongFormat::Mp3, 1.0}, {"Pic", "X", "Y", "", 1});
    // Gives the song a picture of 100 bytes, the number that the expected log lines carry.
    orbel::test::pictureSong(song, std::string(100, 'p'));
    r.rig.addSong("plain.mp3", {SongFormat::Mp3, 1.0}, {"Plain", "X", "Y", "", 2});
    r.rig.scanLibrary();
    r.rig.images->addImage("Horiz_Buts_Clean_Off", 2.0f);
    struct Case {
        int row;
        int fullMode;
        Lines expected;
    };
    // The artwork mode picks the size asked for, 704 or 252. A song without a picture makes no
    // image, so its artwork line has an empty name, seen as two spaces, and no size.
    const Case cases[] = {
        {0,
         0,
         {"images.imageWithDataSquare picture 100 704", "artwork.artworkTextureForImageFullMode picture 100 704 0",
          "landscape.updateDeckMediaForDeck 0", "portrait.updateDeckMediaForDeck 0"}},
        {0,
         1,
         {"images.imageWithDataSquare picture 100 252", "artwork.artworkTextureForImageFullMode picture 100 252 1",
          "landscape.updateDeckMediaForDeck 0", "portrait.updateDeckMediaForDeck 0"}},
        {1,
         0,
         {"artwork.artworkTextureForImageFullMode  0", "landscape.updateDeckMediaForDeck 0",
          "portrait.updateDeckMediaForDeck 0"}},
    };
    for (const auto& c : cases) {
        // The mode must be set before the song is opened, because the size is chosen while the
        // picture is being made.
        r.center->setFullAlbumArtworkMode(c.fullMode);
        r.take();
        r.deckA().openMediaItem(r.rig.chooseSong(c.row));
        Lines lines;
        for (const auto& line : r.take())
            if (line.rfind("images.imageWith", 0) == 0 || line.rfind("artwork.", 0) == 0 ||
                line.find(".updateDeckMedia") != std::string::npos)
                lines.push_back(line);
        EXPECT_EQ(lines, c.expected) << c.row << " " << c.fullMode;
        EXPECT_EQ(static_cast<bool>(r.deckA().textureArtwork()), c.row == 0);
    }
}

TEST(AppEngineDeck, MediaTextDescribesTheItem) {
    CenterRig r;
    struct Case {
        std::string title, album;
        double seconds;
        unsigned bpm;
        std::string expected;
    };
    // 3725 s is 3600 + 2 * 60 + 5, so 01:02:05, and the fraction of 90.4 s is cut off. Empty or
    // zero values lose their line, and an item with none of them leaves a single newline.
    const Case cases[] = {
        {"T", "", 3725.0, 0, "Title: T\n\nDuration: 01:02:05\n\n"},
        {"T", "A", 90.4, 128, "Title: T\n\nAlbum: A\nDuration: 00:01:30\nBpm: 128.0\n"},
        {"", "", 0.0, 0, "\n"},
    };
    for (const auto& c : cases) {
        platform::media::MediaItem item;
        item.title = c.title;
        item.albumTitle = c.album;
        item.playbackDuration = c.seconds;
        item.beatsPerMinute = c.bpm;
        // The file does not exist, so the text has to come from the item's own fields and be ready
        // before any copy.
        item.assetURL = "file:///nowhere/missing.mp3";
        r.deckA().openMediaItem(std::make_shared<platform::media::MediaItem>(item));
        EXPECT_EQ(r.deckA().mediaText(), c.expected);
    }
}

TEST(AppEngineDeck, CopyFailureAndClearDuringACopy) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    RoadDelegate delegate(r.rig.log, "A");
    deck.setDelegate(&delegate);

    platform::media::MediaItem missing;
    missing.persistentID = 7;
    missing.assetURL = platform::exporting::fileUrlFromPath(r.rig.home.path() / "missing.mp3");
    deck.openMediaItem(std::make_shared<platform::media::MediaItem>(missing));
    ASSERT_TRUE(r.rig.pumpUntil([&] { return logged(r, "A.importEnds"); }));
    // Goes on pumping for a moment, so that anything sent after the end of the import is in the
    // log as well.
    r.rig.pumpUntil([] { return false; }, 0.1);
    Lines lines = r.take("A.");
    // Opening the item logs events of its own first. From the end of the import on, a failed copy
    // may add just the cleanup.
    const auto ends = std::find(lines.begin(), lines.end(), "A.importEnds");
    EXPECT_EQ(Lines(ends, lines.end()), (Lines{"A.importEnds", "A.cleanup"}));
    EXPECT_TRUE(r.rig.alerts->showing().empty());
    EXPECT_FALSE(deck.exporter());
    EXPECT_FALSE(deck.canPlay());

    // A minute of uncompressed sound makes the copy long enough to be interrupted, and the
    // assertion on the exporter confirms that it is still running.
    const fs::path song = r.rig.addSong("big.wav", {SongFormat::Wav, 60.0}, {"Big", "", "", "", 0});
    platform::media::MediaItem big;
    big.persistentID = 8;
    big.assetURL = platform::exporting::fileUrlFromPath(song);
    deck.openMediaItem(std::make_shared<platform::media::MediaItem>(big));
    ASSERT_TRUE(deck.exporter());
    deck.clear();
    EXPECT_FALSE(deck.exporter());
    r.take();
    // A copy that went on after the clear would report in this second. Neither an event nor a
    // playable deck may come of it.
    r.rig.pumpUntil([] { return false; }, 1.0);
    EXPECT_EQ(r.take("A."), Lines{});
    EXPECT_FALSE(deck.canPlay());
}

TEST(AppEngineDeck, ClearDeletesOnlyTheImportersCopies) {
    CenterRig r;
    threeSongs(r.rig, 1.0);
    AppEngineDeck& deck = r.deckA();
    ASSERT_TRUE(r.pickAndLoad(deck, 0));
    // Kept by value, because the path is still needed after the deck has been cleared.
    const std::string copy = deck.audioPath();
    ASSERT_TRUE(fs::exists(copy));
    deck.clear();
    EXPECT_FALSE(fs::exists(copy));

    // A user's own file given straight to the deck is never deleted.
    const fs::path own = r.rig.musicFolder() / "a.flac";
    ASSERT_TRUE(deck.loadAudioPath(own.string()));
    deck.clear();
    EXPECT_TRUE(fs::exists(own));
}

TEST(AppEngineDeck, TheFirstSongNeverAutoStartsLaterOnesDo) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    ASSERT_EQ(r.engine->autoPlay(), 1);
    deck.openDemoPath("Fool.mp3");
    r.rig.step(1.0);
    EXPECT_FALSE(deck.frictionOn());

    // Starting the deck once is what counts: from then on a newly loaded song starts by itself,
    // even though the deck is stopped at the time.
    deck.playbackToOn();
    deck.playbackToOff();
    deck.openDemoPath("Fool.mp3");
    // The motor is on at once, but friction follows 0.25 s later, which the steps of 0.24 and 0.01
    // s close in on.
    EXPECT_TRUE(deck.motorOn());
    r.rig.step(0.24);
    EXPECT_FALSE(deck.frictionOn());
    r.rig.step(0.01);
    EXPECT_TRUE(deck.frictionOn());

    r.engine->setAutoPlay(0);
    deck.playbackToOff();
    deck.openDemoPath("Fool.mp3");
    r.rig.step(1.0);
    EXPECT_FALSE(deck.frictionOn());
}

TEST(AppEngineDeck, SeeksClampAndLandOnTheNearestBeat) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    const fs::path plain = r.rig.home.path() / "plain.wav";
    // 44101 frames have 44100 steps between the first and the last, so the middle is frame 22050
    // with no rounding.
    writeWav(plain, 44101);
    ASSERT_TRUE(deck.loadAudioPath(plain.string()));
    // Positions are fractions of the song. Values outside 0 to 1 are held at the ends: -0.2
    // becomes 0 and 1.5 becomes 1.
    for (auto [to, expected] : {std::pair{-0.2f, 0.0}, {1.5f, 1.0}, {0.5f, 0.5}}) {
        deck.setPlaybackPosition(to);
        EXPECT_DOUBLE_EQ(deck.engineDeck()->GetPosition(), expected) << to;
    }

    deck.openDemoPath("Fool.mp3");
    // Unlike setPlaybackPosition above, this seek moves to a beat, so the position it ends at is
    // compared with the beat list.
    deck.deckPositionChanged(0.5f);
    const auto beats = deck.beatsList();
    ASSERT_FALSE(beats.empty());
    const double frames = deck.engineDeck()->mDuration;
    const double frame = deck.engineDeck()->mpDspDeck->GetFrame();
    // Beats are stored as fractions of the song, so they are scaled to frames before the distances
    // are compared.
    const double nearest = *std::min_element(beats.begin(), beats.end(), [&](float a, float b) {
        return std::abs(a * frames - frame) < std::abs(b * frames - frame);
    });
    EXPECT_NEAR(nearest * frames, frame, 2.0);
    // Being on a beat is not enough: it has to be one near the requested middle, within a
    // hundredth of the song.
    EXPECT_NEAR(frame / frames, 0.5, 0.01);
}

TEST(AppEngineDeck, TheEndOfTheTrackActsOncePerArrival) {
    CenterRig r;
    AppEngineDeck& deck = r.deckA();
    deck.openDemoPath("Fool.mp3");
    DspEngineDeck& engineDeck = *deck.engineDeck();

    r.engine->setTrackEndMode(0);
    deck.playbackToOn();
    engineDeck.SetPosition(1.0);
    // The end is noticed by this periodic tick, not by the seek, so each change of position below
    // needs a tick before it counts.
    deck.lowPriorityUiTime();
    EXPECT_FALSE(deck.frictionOn());
    deck.playbackToOn();
    deck.lowPriorityUiTime();
    EXPECT_TRUE(deck.frictionOn()) << "handled again without leaving the end";
    engineDeck.SetPosition(0.5);
    // The deck must see itself away from the end once before the next arrival counts. Without this
    // tick the following one would do nothing.
    deck.lowPriorityUiTime();
    engineDeck.SetPosition(1.0);
    deck.lowPriorityUiTime();
    EXPECT_FALSE(deck.frictionOn());

    r.engine->setTrackEndMode(2);
    deck.playbackToOn();
    engineDeck.SetPosition(0.5);
    deck.lowPriorityUiTime();
    engineDeck.SetPosition(1.0);
    deck.lowPriorityUiTime();
    // Mode 2 repeats the song: the deck keeps running and goes back to the start.
    EXPECT_TRUE(deck.frictionOn());
    EXPECT_LT(engineDeck.GetPosition(), 0.01);
    // A tick near the start, so that the jump to the end below is a new arrival.
    deck.lowPriorityUiTime();

    // Next-song mode with no list stops the deck.
    r.engine->setTrackEndMode(1);
    EXPECT_TRUE(deck.trackEndModeIsNextSong());
    engineDeck.SetPosition(1.0);
    deck.lowPriorityUiTime();
    EXPECT_FALSE(deck.frictionOn());
    // The demo song stays loaded: with no list to take a song from, stopping is all that happens.
    EXPECT_EQ(deck.mediaText(), "Author: Orbel\nAlbum: Orbel");
}

TEST(AppEngineDeck, NextSongModeWrapsToTheFirstSongOfTheList) {
    CenterRig r;
    threeSongs(r.rig, 1.0);
    AppEngineDeck& deck = r.deckA();
    ASSERT_TRUE(r.pickAndLoad(deck, 2));
    EXPECT_EQ(deck.mediaItem()->title, "Two");
    r.engine->setTrackEndMode(1);
    deck.playbackToOn();
    deck.engineDeck()->SetPosition(1.0);
    deck.lowPriorityUiTime();
    // The deck stops while the next song is copied and starts again only when that one is ready.
    EXPECT_FALSE(deck.frictionOn());
    ASSERT_TRUE(r.rig.pumpUntil([&] { return deck.canPlay(); }));
    EXPECT_EQ(deck.mediaItem()->title, "One");
    // Row 2 is the last of three, so the next index wraps to 0. The memory file must follow, or
    // the next start would restore the old song.
    EXPECT_EQ(deck.queryMediaIndex(), 0);
    EXPECT_EQ(deckQuery(0)->find("index")->toInteger(), 0);
    // The deck was started, so the next song starts by itself.
    r.rig.step(0.25);
    EXPECT_TRUE(deck.frictionOn());
}

TEST(AppEngineDeck, StartUpRestoresTheLastSongOrFallsBackToTheDemo) {
    // A first run that ends cleanly, with a song on deck A.
    auto firstRun = [](model_test::ModelRig& rig) {
        // The folder has to exist before the two query files can be written into it.
        SomeFileManagerUtils::setupPrivateDirectory();
        threeSongs(rig, 1.0);
        rig.chooseSong(1);
        const platform::Value::Dictionary query = rig.mediaModel->queryInfos();
        platform::WritePlistFile(SomeFileManagerUtils::pathInAppPrivate("DeckQuery-0.plist"),
                                 platform::Value(platform::Value::Dictionary{{"query", platform::Value(query)},
                                                                             {"index", platform::Value(7)}}));
        platform::WritePlistFile(SomeFileManagerUtils::pathInAppPrivate("DeckQuery-1.plist"),
                                 platform::Value(platform::Value::Dictionary{{"query", platform::Value(query)},
                                                                             {"index", platform::Value(0)}}));
    };
    {
        CenterRig r(false, firstRun);
        r.rig.mainController->delayedViewDidLoad();
        // The decks are filled one after the other, A after the first second and B after the next,
        // hence the two separate steps and waits.
        r.rig.step(1.0);
        // 7 modulo 3 songs.
        ASSERT_TRUE(r.rig.pumpUntil([&] { return r.deckA().canPlay(); }));
        ASSERT_TRUE(r.deckA().mediaItem());
        EXPECT_EQ(r.deckA().mediaItem()->title, "Three");
        r.rig.step(1.0);
        ASSERT_TRUE(r.rig.pumpUntil([&] { return r.deckB().canPlay(); }));
        ASSERT_TRUE(r.deckB().mediaItem());
        EXPECT_EQ(r.deckB().mediaItem()->title, "One");
        // A restored song is the deck's first, so it waits for the user although auto-play is on.
        EXPECT_FALSE(r.deckA().frictionOn());
    }
    // The run before never resigned: both query files go, the demo songs load.
    {
        CenterRig r(false, [&](model_test::ModelRig& rig) {
            firstRun(rig);
            rig.userDefaults->setBoolForKey(true, "BadAppTermination");
        });
        r.rig.mainController->delayedViewDidLoad();
        // Checked before any time passes: the files are removed during the delayed load itself,
        // not when the decks come to be filled.
        EXPECT_FALSE(deckQuery(0));
        EXPECT_FALSE(deckQuery(1));
        RoadDelegate delegate(r.rig.log, "A");
        r.deckA().setDelegate(&delegate);
        r.take();
        // Two seconds cover the start-up of both decks.
        r.rig.step(2.0);
        EXPECT_TRUE(r.deckA().canPlay());
        EXPECT_TRUE(r.deckB().canPlay());
        EXPECT_TRUE(r.deckA().hasFullAnalisys());
        EXPECT_FALSE(r.deckA().frictionOn());
        EXPECT_FALSE(r.deckB().frictionOn());
        EXPECT_EQ(r.deckA().mediaText(), "Author: Orbel\nAlbum: Orbel");
        // The demo song has its full analysis already, so the engine is not asked to analyse the
        // file.
        EXPECT_FALSE(r.deckA().engineDeck()->GetAnalyzeFile());
        const Lines lines = r.take();
        EXPECT_TRUE(contains(lines, "A.preanalisysDisplay"));
        EXPECT_TRUE(contains(lines, "landscape.updateDeckMediaForDeck 1"));
        EXPECT_EQ(r.deckB().engineDeck()->mPath, SomeFileManagerUtils::pathInAppResources("Everybody.mp3"));
    }
    // Settings not retained: the demo songs, query files or not.
    {
        CenterRig r(false, firstRun);
        r.rig.mainController->delayedViewDidLoad();
        // Set after the delayed load but before time moves on, so the decks must read the setting
        // when they are filled.
        r.center->setRetainSettingsMode(0);
        r.rig.step(2.0);
        EXPECT_EQ(r.deckA().engineDeck()->mPath, SomeFileManagerUtils::pathInAppResources("Fool.mp3"));
        // Not restoring a song does not delete its memory, unlike the bad termination above.
        EXPECT_TRUE(deckQuery(0));
    }
}

TEST(AppEngineDeck, ABrokenQueryMemoryFallsBackToTheDemoSong) {
    // "@Q@" stands for the query of a real pick of the second song.
    auto file = [](const std::string& query, const std::string& index) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + query + index + "</dict></plist>";
    };
    const std::string query = "<key>query</key>@Q@";
    const std::string index = "<key>index</key><integer>1</integer>";
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        bool songs;
        bool restores;
    };
    // The good file comes first to show that the template itself works. Without it, the failing
    // cases could fall back merely because the text was malformed.
    const Case cases[] = {
        {"a good file", file(query, index), true, true},
        {"missing", std::nullopt, true, false},
        {"garbage", std::string("\x01\x02 not a list"), true, false},
        {"not a dictionary", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"), true,
         false},
        {"index not a number", file(query, "<key>index</key><string>one</string>"), true, false},
        {"query missing", file("", index), true, false},
        {"query without songs", file(query, index), false, false},
    };
    for (const auto& c : cases) {
        CenterRig r(true, [&](model_test::ModelRig& rig) {
            SomeFileManagerUtils::setupPrivateDirectory();
            threeSongs(rig, 1.0);
            rig.chooseSong(1);
            std::string dict = platform::ToPlistXml(platform::Value(rig.mediaModel->queryInfos()));
            // Cuts the query out of a complete plist, from the first dictionary tag to the end of
            // the last closing one. The 7 is the length of that closing tag, and searching from
            // the back skips nested dictionaries.
            dict = dict.substr(dict.find("<dict>"));
            dict = dict.substr(0, dict.rfind("</dict>") + 7);
            // The query is taken before the library is removed, so the file is well formed but
            // finds no songs.
            if (!c.songs)
                rig.mediaModel->setMediaLibrary(nullptr);
            if (!c.bytes)
                return;
            std::string bytes = *c.bytes;
            if (const auto at = bytes.find("@Q@"); at != std::string::npos)
                bytes.replace(at, 3, dict);
            orbel::test::writeBytes(SomeFileManagerUtils::pathInAppPrivate("DeckQuery-0.plist"), bytes);
        });
        r.deckA().openStartupSong();
        if (c.restores) {
            ASSERT_TRUE(r.deckA().mediaItem()) << c.name;
            EXPECT_EQ(r.deckA().mediaItem()->title, "Three");
            continue;
        }
        EXPECT_EQ(r.deckA().mediaText(), "Author: Orbel\nAlbum: Orbel") << c.name;
        // A failed restore must leave no half-read list behind, or the next-song mode would step
        // through it.
        EXPECT_TRUE(r.deckA().queryMediaItems().empty()) << c.name;
        EXPECT_TRUE(r.deckA().canPlay()) << c.name;
    }
}

TEST(AppEngineDeck, ClearAndStopDecksStopsAndEmptiesBoth) {
    CenterRig r;
    RoadDelegate a(r.rig.log, "A"), b(r.rig.log, "B");
    r.deckA().setDelegate(&a);
    r.deckB().setDelegate(&b);
    r.deckA().openDemoPath("Fool.mp3");
    r.deckB().openDemoPath("Everybody.mp3");
    r.deckA().playbackToOn();
    r.deckB().playbackToOn();
    // Loading the demos may log cleanups of its own, so the log is emptied before the call under
    // test.
    r.take();
    r.engine->clearAndStopDecks();
    EXPECT_FALSE(r.deckA().frictionOn());
    EXPECT_FALSE(r.deckB().canPlay());
    EXPECT_EQ(r.deckA().engineDeck()->GetPosition(), 0.0);
    // Reads the whole log, because the order of the two decks matters too: A is cleaned up before
    // B.
    const Lines cleanups = [&] {
        Lines out;
        for (const auto& line : r.take())
            if (line.find("cleanup") != std::string::npos)
                out.push_back(line);
        return out;
    }();
    EXPECT_EQ(cleanups, (Lines{"A.cleanup", "B.cleanup"}));
}

TEST(AppEngineDeck, TheAutoMixHearsTheTickUntilAPickClearsIt) {
    CenterRig r;
    threeSongs(r.rig, 1.0);
    AutoMixDouble mix;
    r.deckA().setAutoMix(&mix);
    r.deckB().setAutoMix(&mix);
    r.engine->lowPriorityUiTime();
    EXPECT_EQ(mix.reports[0], 1);
    EXPECT_EQ(mix.reports[1], 1);
    // A pick on deck B takes the auto-mix away from both decks, so the tick below must leave A's
    // count at 1.
    ASSERT_TRUE(r.pickAndLoad(r.deckB(), 0));
    EXPECT_FALSE(r.deckA().autoMix());
    EXPECT_FALSE(r.deckB().autoMix());
    r.engine->lowPriorityUiTime();
    EXPECT_EQ(mix.reports[0], 1);
}

TEST(AppEngineDeck, UpdateAllStatesAndValuesResendsTheDeckState) {
    CenterRig r;
    RoadDelegate a(r.rig.log, "A");
    r.deckA().setDelegate(&a);
    r.deckA().updateAllStatesAndValues();
    // The log is not emptied after the delegate is set, so the exact list also shows that setting
    // it sends nothing.
    EXPECT_EQ(r.take("A."), (Lines{"A.cue 0", "A.cue 1", "A.cue 2", "A.cue 3", "A.canStartPlayback", "A.waveformUpdate",
                                   "A.updateLoop"}));
}
