/*
 * Checks the recordings list against the real folder on disk: the exact bytes of list.xml, the
 * files beside it and the list in memory. Each test builds its own RecordingsHome; reopen() loads
 * the saved file again, which shows what survives a restart. Changes go through adding, renaming
 * and deleting, each of which saves at once, so the file can be compared right after the call. The
 * names are the link between list and files, which is why sorting, case, validity and stale files
 * get most of the cases.
 */
#include "libraries/recordings/DJRecordingsDatabase.h"

#include "foundation/paths/SomeFileManagerUtils.h"
#include "libraries/recordings/RecordingsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace orbel::test;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Puts the text in as it is, so a name with markup must be passed already escaped. The line break
// after each item is part of the expected bytes.
std::string storedItem(const std::string& name, const std::string& duration) {
    return "<item><name>" + name + "</name><duration>" + duration + "</duration></item>\n";
}

std::string storedList(const std::string& items) {
    return "<performanceRecordings><list>" + items + "</list></performanceRecordings>";
}

}  // namespace

TEST(DJRecordingsDatabase, FolderAndStartState) {
    RecordingsHome home;
    const auto& db = home.database();
    EXPECT_EQ(db.folder(), SomeFileManagerUtils::pathInAppPrivate("performance/"));
    EXPECT_EQ(db.folder().back(), '/');
    EXPECT_TRUE(fs::is_directory(db.folder()));
    EXPECT_EQ(db.listXmlPath(), db.folder() + "list.xml");
    EXPECT_TRUE(db.list().empty());
    // No current name is an empty optional, not an empty string.
    EXPECT_FALSE(db.currentName());
    // "Party" is not listed: a path is built from any valid name, whether or not the item or its
    // file exists. The .wav is the recording, the .m4a its export.
    EXPECT_EQ(*db.pathForRecordingWithName("Party"), db.folder() + "Party.wav");
    EXPECT_EQ(*db.pathWithName("Party"), db.folder() + "Party.m4a");
}

TEST(DJRecordingsDatabase, ListXmlBytesAndReload) {
    RecordingsHome home;
    auto& db = home.database();
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Recording A", 41));
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Party", 3723));
    // 3723 s = 3600 + 2 * 60 + 3, hence 01:02:03. "Party" was added second but sorts first.
    const std::string twoRecordings =
        storedList(storedItem("Party", "01:02:03") + storedItem("Recording A", "00:00:41"));
    // Read before saveXml() is called, so this shows that adding has already written the file.
    EXPECT_EQ(home.listXml(), twoRecordings);
    EXPECT_EQ(db.saveXml(), twoRecordings);

    // From here on only the reloaded database is used; the expected values must come from the
    // file, not from memory.
    auto& again = home.reopen();
    EXPECT_EQ(names(again), (Names{"Party", "Recording A"}));
    EXPECT_EQ(again.list()[0]->duration(), "01:02:03");
    EXPECT_EQ(*again.pathForRecordingItemIndex(1), again.folder() + "Recording A.wav");
    EXPECT_EQ(*again.pathForItemIndex(1), again.folder() + "Recording A.m4a");

    again.deleteIndex(0);
    EXPECT_EQ(home.listXml(), storedList(storedItem("Recording A", "00:00:41")));
    // Index 0 again, as the remaining item has moved up. The last delete leaves an empty list
    // element, not an empty file.
    again.deleteIndex(0);
    EXPECT_EQ(home.listXml(), "<performanceRecordings><list></list></performanceRecordings>");
}

// Loading keeps the file's order and reads only item elements of the first list.
TEST(DJRecordingsDatabase, LoadReadsTheFileAsItStands) {
    RecordingsHome home;
    // Each odd part tests one rule: "other" is skipped, an item without a name stays as "" and
    // keeps its index, a missing duration reads as "", entities are decoded, and the second list
    // is ignored.
    touch(home.database().listXmlPath(),
          "<performanceRecordings><list>" + storedItem("Zed", "00:00:09") +
              "<other><name>Skip</name></other><item><duration>00:00:01</duration></item>"
              "<item><name>Rock &amp; &lt;Roll&gt;</name></item></list><list>" +
              storedItem("Second list", "x") + "</list></performanceRecordings>");
    const auto& db = home.reopen();
    EXPECT_EQ(names(db), (Names{"Zed", "", "Rock & <Roll>"}));
    EXPECT_EQ(db.list()[1]->duration(), "00:00:01");
    EXPECT_EQ(db.list()[2]->duration(), "");
    EXPECT_FALSE(db.pathForItemIndex(1)) << "an item without a name has no files";
}

TEST(DJRecordingsDatabase, MissingEmptyOrGarbageFileGivesAnEmptyList) {
    // The last text is well formed up to where it breaks off, without closing tags. It must load
    // as an empty list like the others.
    for (const char* text : {"", "garbage", "\x01\x02<<>>", "<performanceRecordings><list>"}) {
        SCOPED_TRACE(text);
        RecordingsHome home;
        touch(home.database().listXmlPath(), text);
        EXPECT_TRUE(home.reopen().list().empty());
    }
    // Here no list file was ever written, unlike the empty one above.
    RecordingsHome missing;
    EXPECT_TRUE(missing.database().list().empty());
}

// What parsed is loaded; the whole old text is kept before the shorter list replaces it.
TEST(DJRecordingsDatabase, UnparsedFileIsSetAsideBeforeTheNextSave) {
    RecordingsHome home;
    const std::string whole = storedList(storedItem("Kept", "00:00:05"));
    // Cuts the text before the closing tag and adds a syntax error, then one more item. Parsing
    // gives up at the error, so "Kept" is read and "Lost" survives only in the raw text.
    const std::string broken = whole.substr(0, whole.find("</list>")) + "<<oops" + storedItem("Lost", "00:00:06");
    touch(home.database().listXmlPath(), broken);
    auto& db = home.reopen();
    EXPECT_EQ(names(db), (Names{"Kept"}));
    // Takes the first set-aside number, so the database has to move on to 2 and leave the older
    // copy alone.
    touch(home.file("list-unparsed-1.xml"), "older");
    // The first save after such a load is what sets the old text aside; without that copy, "Lost"
    // would vanish here.
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("New", 1));
    EXPECT_EQ(readAll(home.file("list-unparsed-1.xml")), "older");
    EXPECT_EQ(readAll(home.file("list-unparsed-2.xml")), broken);
    EXPECT_EQ(home.listXml(), storedList(storedItem("Kept", "00:00:05") + storedItem("New", "00:00:01")));
    db.deleteIndex(1);  // its own file from now on
    EXPECT_FALSE(fs::exists(home.file("list-unparsed-3.xml")));
}

TEST(DJRecordingsDatabase, DefaultNames) {
    struct Case {
        const char* label;
        Names listed;
        std::string expected;
    };
    // 24 names, A to X. With the letters used up the numbering goes on at 25, so the number
    // continues the count of the letters.
    Names aToX;
    for (char c = 'A'; c <= 'X'; ++c)
        aToX.push_back(std::string("Recording ") + c);
    Names aToXAnd25 = aToX;
    // In lower case, so the numbered names too must be compared without regard to case.
    aToXAnd25.push_back("recording 25");
    const Case cases[] = {
        {"empty", {}, "Recording A"},
        {"lower case taken", {"recording a"}, "Recording B"},
        {"gap", {"Recording A", "Recording C"}, "Recording B"},
        {"letters used up", aToX, "Recording 25"},
        {"numbers go on", aToXAnd25, "Recording 26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh home for each case, or names listed by an earlier one would count as taken.
        RecordingsHome home;
        auto& db = home.database();
        for (const auto& name : c.listed)
            ASSERT_TRUE(db.addOrReplaceItemNameWithDuration(name, 1));
        EXPECT_EQ(db.newRecordingName(), c.expected);
    }
}

TEST(DJRecordingsDatabase, InsertSortsIgnoringCaseAndUpdatesKeepTheListedName) {
    RecordingsHome home;
    auto& db = home.database();
    for (const char* name : {"beta", "Alpha", "gamma"})
        ASSERT_TRUE(db.addOrReplaceItemNameWithDuration(name, 0));
    EXPECT_EQ(names(db), (Names{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(home.listXml(), storedList(storedItem("Alpha", "00:00:00") + storedItem("beta", "00:00:00") +
                                         storedItem("gamma", "00:00:00")))
        << "a started recording is listed at 00:00:00";

    // Matches "Alpha" without regard to case, so it updates that item: the duration becomes 65 s =
    // 00:01:05 and the listed spelling stays.
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("ALPHA", 65));
    EXPECT_EQ(names(db), (Names{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(db.list()[0]->duration(), "00:01:05");
    EXPECT_EQ(db.indexByName("GAMMA"), 2);
    // Only a whole name matches, not its beginning; -1 means not found.
    EXPECT_EQ(db.indexByName("gam"), -1);
}

// Folding, not bytes: "Éb" sorts after "éa", though its bytes come first.
TEST(DJRecordingsDatabase, CaseIsIgnoredBeyondAscii) {
    RecordingsHome home;
    auto& db = home.database();
    // The literal is split because a hex escape runs on through any hex digits after it: "\x89b"
    // would be read as one escape, not as a byte and a letter.
    ASSERT_TRUE(
        db.addOrReplaceItemNameWithDuration("\xC3\x89"
                                            "b",
                                            1));  // Éb
    ASSERT_TRUE(
        db.addOrReplaceItemNameWithDuration("\xC3\xA9"
                                            "a",
                                            2));  // éa
    EXPECT_EQ(names(db), (Names{"\xC3\xA9"
                                "a",
                                "\xC3\x89"
                                "b"}));
    EXPECT_EQ(db.indexByName("\xC3\x89"
                             "A"),
              0);  // ÉA
    // "éB" folds to the same text as the listed "Éb", so it updates that item and no third one
    // appears.
    ASSERT_TRUE(
        db.addOrReplaceItemNameWithDuration("\xC3\xA9"
                                            "B",
                                            3));
    EXPECT_EQ(db.list().size(), 2u);
    EXPECT_EQ(db.list()[1]->name(),
              "\xC3\x89"
              "b");
    EXPECT_EQ(db.list()[1]->duration(), "00:00:03");
}

TEST(DJRecordingsDatabase, RenameKeepsThePlaceUntilTheNextInsertion) {
    RecordingsHome home;
    auto& db = home.database();
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Beta", 1));
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Zed", 2));
    // The rename needs a file to move; with none in the folder it would be refused.
    touch(home.file("Zed.wav"), "zed");
    db.setCurrentName("Zed");
    ASSERT_TRUE(db.renameFileAtIndexWithName(1, "Alpha"));
    // "Alpha" sorts before "Beta" but stays at index 1, so indexes held by a caller remain right
    // after a rename.
    EXPECT_EQ(names(db), (Names{"Beta", "Alpha"}));
    EXPECT_EQ(home.listXml(), storedList(storedItem("Beta", "00:00:01") + storedItem("Alpha", "00:00:02")));
    // The database does not carry the current name along with a rename; a caller that wants this
    // must set it.
    EXPECT_EQ(db.currentName(), "Zed");
    // Inserting sorts the whole list, so "Alpha" moves to its place now, not only the new item.
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Gamma", 3));
    EXPECT_EQ(names(db), (Names{"Alpha", "Beta", "Gamma"}));
}

TEST(DJRecordingsDatabase, RenameMovesOneFileAndNeverReplacesOne) {
    struct Case {
        const char* label;
        Names before;  // files in the folder
        bool renamed;
        Names after;
    };
    // An .m4a is looked for first, and the .wav moves only when there is none. A file already at
    // the destination refuses the rename, even a "New.m4a" when only a .wav would move.
    const Case cases[] = {
        {"both files: only the m4a moves", {"Old.m4a", "Old.wav"}, true, {"New.m4a", "Old.wav"}},
        {"only a wav", {"Old.wav"}, true, {"New.wav"}},
        {"only an m4a", {"Old.m4a"}, true, {"New.m4a"}},
        {"neither", {}, false, {}},
        {"m4a destination taken", {"Old.m4a", "Old.wav", "New.m4a"}, false, {"New.m4a", "Old.m4a", "Old.wav"}},
        {"wav destination taken", {"Old.wav", "New.wav"}, false, {"New.wav", "Old.wav"}},
        {"stale m4a at the destination", {"Old.wav", "New.m4a"}, false, {"New.m4a", "Old.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingsHome home;
        auto& db = home.database();
        ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Old", 1));
        for (const auto& leaf : c.before)
            touch(home.file(leaf), leaf);
        // A refused rename must leave the stored list byte for byte the same, so it is kept for
        // comparison.
        const std::string stored = home.listXml();
        EXPECT_EQ(db.renameFileAtIndexWithName(0, "New"), c.renamed);
        EXPECT_EQ(db.list()[0]->name(), c.renamed ? "New" : "Old");
        EXPECT_EQ(home.listXml(), c.renamed ? storedList(storedItem("New", "00:00:01")) : stored);
        Names files;
        for (const auto& entry : fs::directory_iterator(db.folder()))
            if (entry.path().filename() != "list.xml")
                files.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so the names are sorted to match the sorted lists
        // in the table.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.after);
        // Every file keeps its own bytes.
        for (const auto& leaf : c.after) {
            // rfind with position 0 tests whether the name starts with "New". No successful case
            // begins with such a file, so one found there was moved.
            const bool movedHere = c.renamed && leaf.rfind("New", 0) == 0;
            // Each file was filled with its own first name, so "New.m4a" must hold "Old.m4a" after
            // a move, while files that stayed hold their present name.
            EXPECT_EQ(readAll(home.file(leaf)), movedHere ? "Old" + leaf.substr(3) : leaf) << leaf;
        }
    }
}

TEST(DJRecordingsDatabase, NamesWithMarkupSurviveASaveAndAReload) {
    RecordingsHome home;
    const std::string name = "Rock & <Roll> \xC3\x89t\xC3\xA9";
    ASSERT_TRUE(home.database().addOrReplaceItemNameWithDuration(name, 1));
    // Only the markup characters are escaped in the file; the UTF-8 bytes of the accented letters
    // are written unchanged.
    EXPECT_EQ(home.listXml(), storedList(storedItem("Rock &amp; &lt;Roll&gt; \xC3\x89t\xC3\xA9", "00:00:01")));
    auto& db = home.reopen();
    EXPECT_EQ(names(db), (Names{name}));
    // The path uses the plain name, not the escaped form from the XML.
    EXPECT_EQ(*db.pathWithName(name), db.folder() + name + ".m4a");
}

// Names become file names unchanged; anything that is not one leaf name is refused.
TEST(DJRecordingsDatabase, NamesThatAreNoFileNamesAreRefused) {
    // The explicit length 3 keeps the zero byte in the string; without it the text would end at
    // "a". 252 characters plus ".wav" or ".m4a" make 256, one over the usual limit of 255 bytes
    // for a file name.
    const std::string bad[] = {"a/b",
                               "..",
                               ".",
                               "",
                               ".hidden",
                               "a\\b",
                               std::string("a\0b", 3),
                               "\xff\xfe",
                               "tab\there",
                               std::string(252, 'x')};
    RecordingsHome home;
    auto& db = home.database();
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Good", 1));
    // With a real file in place, the renames below can fail only because of the new name, not for
    // want of something to move.
    touch(home.file("Good.wav"), "good");
    const std::string stored = home.listXml();
    for (const auto& name : bad) {
        SCOPED_TRACE(name);
        // The same rule has to hold at each way in: adding, renaming and both path lookups.
        EXPECT_FALSE(DJRecordingsDatabase::isValidRecordingName(name));
        EXPECT_FALSE(db.addOrReplaceItemNameWithDuration(name, 1));
        EXPECT_FALSE(db.renameFileAtIndexWithName(0, name));
        EXPECT_FALSE(db.pathForRecordingWithName(name));
        EXPECT_FALSE(db.pathWithName(name));
    }
    EXPECT_EQ(names(db), (Names{"Good"}));
    EXPECT_EQ(home.listXml(), stored);
    EXPECT_EQ(readAll(home.file("Good.wav")), "good");
    // 251 + 4 for the extension = 255, the longest name that still fits.
    EXPECT_TRUE(DJRecordingsDatabase::isValidRecordingName(std::string(251, 'x')));
}

// A stored name that is no file name (an edited list) reaches no file either.
TEST(DJRecordingsDatabase, StoredNamesThatAreNoFileNamesReachNoFile) {
    RecordingsHome home;
    touch(home.file("x.m4a"), "outside");
    // Joined to the folder as it stands, this name leads out and back in to the x.m4a just
    // written. As that file exists, a missing path below can only come from the name being
    // refused.
    touch(home.database().listXmlPath(), storedList(storedItem("../performance/x", "00:00:01")));
    auto& db = home.reopen();
    // Loading still lists the item; the refusal comes when a path is asked for. This is an ASSERT
    // because the next calls use index 0.
    ASSERT_EQ(db.list().size(), 1u);
    EXPECT_FALSE(db.pathForItemIndex(0));
    EXPECT_FALSE(db.pathForRecordingItemIndex(0));
    EXPECT_FALSE(db.renameFileAtIndexWithName(0, "y"));
    EXPECT_EQ(readAll(home.file("x.m4a")), "outside");
}

TEST(DJRecordingsDatabase, StaleExportOfADeletedRecordingGoesWithTheNextOfItsName) {
    RecordingsHome home;
    auto& db = home.database();
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Party", 10));
    touch(home.file("Party.wav"), "old wav");
    touch(home.file("Party.m4a"), "old m4a");
    // Differs in case only, so this is an update of the listed item and its export is still its
    // own.
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("party", 20));
    EXPECT_TRUE(fs::exists(home.file("Party.m4a"))) << "an update keeps the recording's own export";

    db.deleteIndex(0);
    EXPECT_EQ(readAll(home.file("Party.wav")), "old wav") << "deleting keeps the files";
    EXPECT_EQ(readAll(home.file("Party.m4a")), "old m4a");

    touch(home.file("Party.wav"), "new wav");  // the recorder starts before the item is listed
    // With the item deleted, this is an insertion, so an .m4a of that name belongs to an older
    // recording and goes. The .wav must stay, since the recorder is already writing it.
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Party", 0));
    EXPECT_FALSE(fs::exists(home.file("Party.m4a")));
    EXPECT_EQ(readAll(home.file("Party.wav")), "new wav");

    // A link is removed as a link; what it points at stays.
    touch(home.file("target.bin"), "target");
    fs::create_symlink(home.file("target.bin"), home.file("Linked.m4a"));
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("Linked", 0));
    // exists() on the path alone would follow the link; symlink_status() looks at the link itself,
    // so this proves that the link is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.file("Linked.m4a"))));
    EXPECT_EQ(readAll(home.file("target.bin")), "target");
}

TEST(DJRecordingsDatabase, StringWithDuration) {
    // The value is rounded to whole seconds first and split afterwards: 59.5 becomes 60 and then
    // 00:01:00, never 00:00:60. Hours are not wrapped at 24 or 99. NaN and negative values give
    // zero. The largest int, 2147483647 s, is 596523 h 14 min 7 s, where larger values stop.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {0.4, "00:00:00"},
        {0.5, "00:00:01"},  // halves away from zero
        {59.5, "00:01:00"},
        {3599, "00:59:59"},
        {3723, "01:02:03"},
        {360000, "100:00:00"},
        {std::nan(""), "00:00:00"},
        {-3, "00:00:00"},
        {-0.5, "00:00:00"},
        {1e300, "596523:14:07"},  // saturates at the largest int
        {std::numeric_limits<double>::infinity(), "596523:14:07"},
        {-std::numeric_limits<double>::infinity(), "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DJRecordingsDatabase::stringWithDuration(c.seconds), c.text) << c.seconds;
}

TEST(DJRecordingsDatabase, DeleteOfAnIndexOutsideTheListChangesNothing) {
    RecordingsHome home;
    auto& db = home.database();
    ASSERT_TRUE(db.addOrReplaceItemNameWithDuration("One", 1));
    const std::string stored = home.listXml();
    // Index 1 equals the count, the first one outside the list.
    db.deleteIndex(1);
    // -1 is what indexByName() returns for an unknown name, so passing that result straight on
    // deletes nothing.
    db.deleteIndex(-1);
    EXPECT_FALSE(db.renameFileAtIndexWithName(3, "Two"));
    EXPECT_FALSE(db.pathForItemIndex(1));
    EXPECT_EQ(names(db), (Names{"One"}));
    EXPECT_EQ(home.listXml(), stored);
}
