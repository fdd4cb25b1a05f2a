/*
 * Tests the song database against real files in a temporary home. A song has a small XML record
 * named after its identifier, and a property list next to the records caches tempos by identifier.
 * The find methods just read, while the get methods create or replace a record that is absent or
 * unusable. Tempo requests go to the cache first and then to the record, and changes to the cache
 * wait in memory until flush or the end of the database object.
 */
#include "model/songs/DJSongsDatabase.h"

#include "SongsHome.h"
#include "platform/defaults/Value.h"
#include "platform/files/TestLocale.h"
#include "platform/media/MediaItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;
using orbel::test::readBytes;
using orbel::test::writeBytes;

namespace {

// The line break at the end belongs to the format, and some tests count line breaks to learn how
// many cues were saved.
const std::string kUnsetCue = "<cue><pos>0.000000</pos><ang>0.000000</ang><rdy>0</rdy></cue>\n";

// Builds the exact text the database writes for a song without waveform, beats or level. The tempo
// is passed as text, so the expected digits do not depend on number formatting.
std::string record(const std::string& id, const std::string& bpm, int cues) {
    std::string text = "<el><id>" + id + "</id><hwa>0</hwa><hbt>0</hbt><bpm>" + bpm + "</bpm><lev>0.000000</lev><cues>";
    for (int i = 0; i < cues; ++i)
        text += kUnsetCue;
    return text + "</cues></el>";
}

platform::media::MediaItem item(std::uint64_t id) {
    platform::media::MediaItem m;
    m.persistentID = id;
    return m;
}

// The test framework makes a new fixture for each test, so records and cache files do not carry
// over from one to another.
struct Database : ::testing::Test {
    orbel::test::SongsHome home;
    fs::path recordOf(const std::string& id) const { return home.songs() / (id + ".s"); }
};

}  // namespace

TEST_F(Database, PathsLieInTheSongsFolderAndDocuments) {
    DJSongsDatabase db;
    const std::string songs = home.songs().string() + "/";
    EXPECT_EQ(DJSongsDatabase::songsDataPath(), songs);
    EXPECT_EQ(DJSongsDatabase::pathForSongDataForIdentifier("42"), songs + "42.s");
    // The largest unsigned 64-bit value has twenty digits; handled as a signed number it would
    // name the file "-1".
    const auto big = item(18446744073709551615ull);
    EXPECT_EQ(DJSongsDatabase::identifierFromItem(big), "18446744073709551615");
    EXPECT_EQ(DJSongsDatabase::pathForWaveformDataForItem(big), songs + "18446744073709551615.w");
    EXPECT_EQ(DJSongsDatabase::pathForBeatsAndBpmDataForItem(item(7)), songs + "7.b");
    EXPECT_EQ(db.dbPath(), songs + "songsBpm.plist");
    EXPECT_EQ(db.backupZipPath(), (home.documents() / "SongsMetadata.bin").string());
}

// The record's bytes are fixed, whatever the user's locale.
TEST_F(Database, RecordOf42IsWrittenByteForByteInAnyLocale) {
    std::string expected = "<el><id>42</id><hwa>1</hwa><hbt>1</hbt><bpm>128.000000</bpm><lev>0.250000</lev><cues>";
    for (int i = 0; i < 4; ++i)
        expected += kUnsetCue;
    expected += "</cues></el>";

    // Run twice, before and after the locale changes, with a new database each time.
    auto write = [&] {
        DJSongsDatabase db;
        DJSong song;
        song.setIdentifier("42");
        song.setHaveWaveform(true);
        song.setHaveBeats(true);
        song.setBpm(128);
        song.setLevel(0.25f);
        song.allocateCues();
        db.saveSongElement(song);
        EXPECT_EQ(readBytes(recordOf("42")), expected);
        auto back = db.findElement("42");
        ASSERT_TRUE(back);
        EXPECT_FLOAT_EQ(back->bpm(), 128);
        EXPECT_FLOAT_EQ(back->level(), 0.25f);
    };
    write();
    // Removed so that the second run cannot pass on the bytes left by the first.
    fs::remove(recordOf("42"));
    // In a locale with a decimal comma, locale-bound formatting would write 128,000000 and parsing
    // could stop at the point.
    orbel::test::CommaDecimalLocale comma(home.home.path());
    if (!comma.available())
        GTEST_SKIP() << comma.skipReason();
    write();
}

TEST_F(Database, ASongNeverSeenGetsARecordWithFourUnsetCues) {
    DJSongsDatabase db;
    auto song = db.getSongByMediaItem(item(42));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->identifier(), "42");
    EXPECT_EQ(song->bpm(), 0);
    EXPECT_EQ(song->cues().size(), 4u);
    // The lookup itself writes the record; no save is called.
    EXPECT_EQ(readBytes(recordOf("42")), record("42", "0.000000", 4));
}

TEST_F(Database, CuesAndFieldsComeBackAsSaved) {
    DJSongsDatabase db;
    // Nothing is stored for 5 yet, so this makes a song with four cues, and index 2 below is
    // valid.
    auto song = db.getElement("5");
    song->setHaveBeats(true);
    song->setLevel(0.5f);
    song->cues()[2].setPosition(0.75f);
    song->cues()[2].setAngle(-90.5f);
    song->cues()[2].setReady(true);
    db.saveSongElement(*song);
    // The item's numeric id becomes the identifier "5", which leads to the same record.
    auto back = db.findSongByMediaItem(item(5));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->haveWaveform());
    EXPECT_TRUE(back->haveBeats());
    EXPECT_FLOAT_EQ(back->level(), 0.5f);
    ASSERT_EQ(back->cues().size(), 4u);
    EXPECT_FLOAT_EQ(back->cues()[2].position(), 0.75f);
    EXPECT_FLOAT_EQ(back->cues()[2].angle(), -90.5f);
    EXPECT_TRUE(back->cues()[2].ready());
    // A neighbouring cue is checked too, so values read into the wrong slot would be noticed.
    EXPECT_FALSE(back->cues()[1].ready());
}

TEST_F(Database, TwoCuesReadAsFourAndAreRewrittenOnlyWhenSaved) {
    // Two cues, the second without angle and ready flag, and no line breaks at all.
    const std::string two =
        "<el><id>3</id><bpm>99.5</bpm><cues><cue><pos>0.5</pos><ang>10</ang><rdy>1</rdy></cue>"
        "<cue><pos>0.25</pos></cue></cues></el>";
    writeBytes(recordOf("3"), two);
    DJSongsDatabase db;
    auto song = db.getElement("3");
    // getElement fills the list up to four in memory, yet the file must keep its old bytes, as
    // checked below.
    ASSERT_EQ(song->cues().size(), 4u);
    EXPECT_FLOAT_EQ(song->bpm(), 99.5f);
    EXPECT_FLOAT_EQ(song->cues()[0].position(), 0.5f);
    EXPECT_FLOAT_EQ(song->cues()[0].angle(), 10);
    EXPECT_TRUE(song->cues()[0].ready());
    EXPECT_FLOAT_EQ(song->cues()[1].position(), 0.25f);
    EXPECT_FALSE(song->cues()[3].ready());
    EXPECT_EQ(readBytes(recordOf("3")), two);
    EXPECT_EQ(db.findElement("3")->cues().size(), 2u) << "findElement gives the record as stored";

    db.saveSongElement(*song);
    const std::string saved = readBytes(recordOf("3"));
    // One line break per cue: the saved record now holds the two cues read and the two added.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 4);
}

TEST_F(Database, ARecordCarryingAnotherIdentifierIsReplaced) {
    // The file name says 8 but the content says 7. The identifier inside must match, or one song
    // would show the data of another.
    writeBytes(recordOf("8"), record("7", "120.000000", 4));
    DJSongsDatabase db;
    EXPECT_FALSE(db.findElement("8"));
    auto song = db.getElement("8");
    EXPECT_EQ(song->identifier(), "8");
    EXPECT_EQ(song->bpm(), 0);
    EXPECT_EQ(readBytes(recordOf("8")), record("8", "0.000000", 4));
}

// Identifiers name files, so anything but 1 to 20 digits never reaches the disk.
TEST_F(Database, IdentifiersThatAreNotDigitsNeverTouchFiles) {
    // A readable record one folder up, where "../x" would lead.
    writeBytes(home.privateDir() / "x.s", record("../x", "120.000000", 4));
    DJSongsDatabase db;
    // Taken after the database is made, so that files or folders created at its start do not count
    // as changes.
    const auto before = orbel::test::snapshot(home.home.path());
    // Covers empty text, letters, path parts, a sign, blanks, a line break and a number of 21
    // digits, one more than allowed.
    for (const char* id : {"", "abc", "../x", "-1", " 1", "1.s", "1/2", "123456789012345678901", "4\n"}) {
        SCOPED_TRACE(std::string("identifier \"") + id + "\"");
        EXPECT_FALSE(db.findElement(id));
        // The caller still gets a usable song with four cues; it merely exists in memory, and
        // saving it below has no effect on disk.
        auto song = db.getElement(id);
        ASSERT_TRUE(song);
        EXPECT_EQ(song->cues().size(), 4u);
        EXPECT_EQ(song->bpm(), 0);
        db.saveSongElement(*song);
    }
    EXPECT_EQ(orbel::test::changes(before, orbel::test::snapshot(home.home.path())), "");
    EXPECT_TRUE(db.lookup().empty());
    // The upper limit itself: twenty digits are accepted, so the record is absent at first and
    // then created.
    EXPECT_TRUE(db.findElement("12345678901234567890") == nullptr);
    EXPECT_TRUE(db.getElement("12345678901234567890"));
    EXPECT_TRUE(fs::exists(recordOf("12345678901234567890"))) << "twenty digits are a valid identifier";
}

TEST_F(Database, BrokenRecordsReadAsAbsentAndAreReplaced) {
    // The tags are balanced and the identifier is right, so it is the depth alone that makes this
    // record unusable.
    std::string nested;
    for (int i = 0; i < 300; ++i)
        nested += "<el>";
    nested += "<id>6</id>";
    for (int i = 0; i < 300; ++i)
        nested += "</el>";
    // The last case keeps 60 characters, which end just after the complete bpm element. Identifier
    // and tempo can still be made out, but a record without its closing tags must be refused as a
    // whole.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not XML", "\x89PNG\r\n\x1a\n garbage <<<"},
        {"nested 300 deep", nested},
        {"no el", "<song><id>6</id><bpm>120</bpm></song>"},
        {"cut short", record("6", "120.000000", 4).substr(0, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(recordOf("6"), c.bytes);
        DJSongsDatabase db;
        EXPECT_FALSE(db.findElement("6"));
        auto song = db.getElement("6");
        // Zero and not 120 proves that nothing was rescued from the broken text.
        EXPECT_EQ(song->bpm(), 0);
        EXPECT_EQ(readBytes(recordOf("6")), record("6", "0.000000", 4));
    }
}

TEST_F(Database, NonNumericValuesReadAsZero) {
    // Flags count as set just for numeric text, so "yes" and "true" read as false, and 1e999 is
    // too large even for a double.
    writeBytes(recordOf("9"),
               "<el><id>9</id><hwa>yes</hwa><hbt></hbt><bpm>fast</bpm><lev>1e999</lev><cues>"
               "<cue><pos>x</pos><ang>-</ang><rdy>true</rdy></cue></cues></el>");
    DJSongsDatabase db;
    auto song = db.findElement("9");
    ASSERT_TRUE(song);
    EXPECT_FALSE(song->haveWaveform());
    EXPECT_FALSE(song->haveBeats());
    EXPECT_EQ(song->bpm(), 0);
    EXPECT_EQ(song->level(), 0) << "past float's range reads as 0, never as a non-finite value";
    // The find method does not fill up the cues, so the one stored cue stays alone.
    ASSERT_EQ(song->cues().size(), 1u);
    EXPECT_EQ(song->cues()[0].position(), 0);
    EXPECT_EQ(song->cues()[0].angle(), 0);
    EXPECT_FALSE(song->cues()[0].ready());
}

TEST_F(Database, AThousandCuesStayAsRead) {
    // Four is a minimum and not a limit: a longer list must be neither cut when read nor when
    // saved.
    std::string text = "<el><id>11</id><cues>";
    for (int i = 0; i < 1000; ++i)
        text += "<cue><pos>" + std::to_string(i) + "</pos><ang>0</ang><rdy>1</rdy></cue>";
    writeBytes(recordOf("11"), text + "</cues></el>");
    DJSongsDatabase db;
    auto song = db.getElement("11");
    ASSERT_EQ(song->cues().size(), 1000u);
    EXPECT_FLOAT_EQ(song->cues()[999].position(), 999);
    db.saveSongElement(*song);
    const std::string saved = readBytes(recordOf("11"));
    // With one line break per cue, the count shows that the saved file still has a thousand of
    // them.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1000);
    EXPECT_EQ(db.findElement("11")->cues().size(), 1000u);
}

TEST_F(Database, TempoOfNoItemIsZeroAndCachesNothing) {
    DJSongsDatabase db;
    // A null item is allowed and answers 0 without leaving an entry or a pending save.
    EXPECT_EQ(db.songBpmForMediaItem(nullptr), 0);
    EXPECT_TRUE(db.lookup().empty());
    EXPECT_FALSE(db.saveLookupPending());
}

TEST_F(Database, UnknownSongIsCachedAsZeroAndFlushedOnce) {
    DJSongsDatabase db;
    const auto unknown = item(77);
    EXPECT_EQ(db.songBpmForMediaItem(&unknown), 0);
    // The zero is remembered as well, so an unknown song has an entry of its own and the cache is
    // marked for saving.
    EXPECT_EQ(db.lookup().at("77"), 0);
    EXPECT_TRUE(db.saveLookupPending());
    EXPECT_FALSE(fs::exists(db.dbPath())) << "only flush writes the cache";

    db.flush();
    EXPECT_FALSE(db.saveLookupPending());
    auto written = platform::ReadPlistFile(db.dbPath());
    ASSERT_TRUE(written && written->isDictionary());
    ASSERT_TRUE(written->find("77"));
    // Tempos are stored as real numbers even when the value is a whole one such as 0.
    EXPECT_TRUE(written->find("77")->isReal());
    // With the file gone, a second flush that wrote without need would bring it back.
    fs::remove(db.dbPath());
    db.flush();
    EXPECT_FALSE(fs::exists(db.dbPath())) << "nothing pending, nothing written";
    EXPECT_FALSE(fs::exists(recordOf("77"))) << "asking for a tempo makes no record";
}

TEST_F(Database, TempoComesFromTheCacheThenTheRecord) {
    DJSongsDatabase db;
    DJSong song;
    song.setIdentifier("12");
    song.setBpm(124.5f);
    song.allocateCues();
    db.saveSongElement(song);
    // Saving a record also puts its tempo into the cache in memory.
    EXPECT_FLOAT_EQ(db.lookup().at("12"), 124.5f);
    EXPECT_FALSE(db.saveLookupPending()) << "saving a record does not mark the cache";

    // Emptied so that the next request has to fall back to the record.
    db.setLookup({});
    const auto known = item(12);
    EXPECT_FLOAT_EQ(db.songBpmForMediaItem(&known), 124.5f);
    EXPECT_TRUE(db.saveLookupPending());
    song.setBpm(90);
    db.saveSongElement(song);
    // Set after the save, because saving puts 90 into the cache. Now the record says 90 and the
    // cache 100, and the answer tells which one was used.
    db.setLookup({{"12", 100.0f}});
    EXPECT_FLOAT_EQ(db.songBpmForMediaItem(&known), 100.0f) << "a cache hit never reads the record";
}

TEST_F(Database, CacheIsReadAtStartAndOnlyFromADictionary) {
    {
        DJSongsDatabase db;
        db.setLookup({{"1", 120.25f}});
        // Marks the cache as pending, since a flush with nothing pending writes nothing.
        db.markForSaveBpm();
    }
    const fs::path cache = home.songs() / "songsBpm.plist";
    ASSERT_TRUE(fs::exists(cache)) << "the database flushes when it goes";
    EXPECT_FLOAT_EQ(DJSongsDatabase().lookup().at("1"), 120.25f);

    // The whole number 128 is taken over as 128.0, while the text value is left out without
    // spoiling the other entry.
    platform::WritePlistFile(
        cache, platform::Value(platform::Value::Dictionary{{"2", platform::Value(128)}, {"3", platform::Value("x")}}));
    DJSongsDatabase db;
    EXPECT_EQ(db.lookup(), (DJSongsDatabase::Lookup{{"2", 128.0f}})) << "integers are tempos too";

    // Two inputs are no property list at all, and two are valid ones whose top value is not a
    // dictionary.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"binary garbage", std::string("bplist00\xff\xfe\x01\x02garbage", 20)},
        {"random bytes", "\x01\x02\x03\x04"},
        {"an array", platform::ToPlistXml(platform::Value(platform::Value::Array{platform::Value(1.5)}))},
        {"a number", platform::ToPlistXml(platform::Value(1.5))},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        writeBytes(cache, c.bytes);
        // A failed load must keep the tempos already in memory rather than empty them, so the
        // entry for "2" survives each case.
        db.load();
        EXPECT_EQ(db.lookup(), (DJSongsDatabase::Lookup{{"2", 128.0f}}));
    }
}
