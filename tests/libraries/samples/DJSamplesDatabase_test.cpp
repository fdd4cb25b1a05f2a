/*
 * Drives the samples database through load, change and save, and checks its slots, user banks,
 * pads, categories and recordings, often against the exact text of the stored XML. A test first
 * sets up a SamplesHome with the factory sample files it wants, may write a database file by hand
 * with the helpers below, and only then loads a DJSamplesDatabase, because loading reads both.
 * Results are read from the live objects, from the raw file, or through a second database loaded
 * from the same file. Groups and slots share their bank objects, so a change made through one is
 * seen through the other.
 */
#include "libraries/samples/DJSamplesDatabase.h"

#include "platform/files/TestLocale.h"
#include "libraries/samples/SamplesTestSupport.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace orbel::test;
namespace fs = std::filesystem;

namespace {

// An empty slot gets a text of its own, so the four names can be compared as one list without a
// null check for each.
std::string slotName(const DJSamplesDatabase& db, int slot) {
    auto bank = db.getBankInSlot(slot);
    return bank ? bank->name() : "<none>";
}

std::vector<std::string> slotNames(const DJSamplesDatabase& db) {
    return {slotName(db, 0), slotName(db, 1), slotName(db, 2), slotName(db, 3)};
}

// In slot order, 0 to 3. A slot falls back to its bank here when the file names none for it or
// names one that does not exist, provided the factory files contain that bank.
const std::vector<std::string> kDefaultSlots = {"Electro FX", "Synths 1", "Hoovers", "Classic FX"};

// The whole file of one user category "Recordings" holding Rec 1, and User
// Bank 1 with it on pad 1 in slot 0, the other slots on their defaults.
std::string recordingExample() {
    // An entry stores its flag as 1.000000 while the groups around it store 1. The text is
    // compared byte for byte, so both forms matter, as do the line breaks after entries, samples,
    // categories and banks.
    StoredEntry rec{"Rec 1.m4a", "Rec 1"};
    rec.userGroup = "1.000000";
    rec.categoryName = "Recordings";
    std::string pads = "<entry>" + storedFields(rec) + "</entry>\n";
    // Starts at 1 because the recording takes pad 0; the eight empty pads bring the bank to its
    // nine.
    for (int i = 1; i < 9; ++i)
        pads += storedEmptyPad();
    // Only the user groups are written out. Factory banks appear merely as names in the slots and
    // are found again from the resource files at load.
    return "<djsamplesdatabase><categories><categories><category><samples><sample>" + storedFields(rec) +
           "</sample>\n</samples><name>Recordings</name></category>\n</categories><userGroup>1</userGroup>"
           "</categories><banks><banks><bank><entries>" +
           pads +
           "</entries><name>User Bank 1</name><volume>0.450000</volume></bank>\n</banks><userGroup>1</userGroup>"
           "</banks><slots><slot0>User Bank 1</slot0><slot1>Synths 1</slot1><slot2>Hoovers</slot2>"
           "<slot3>Classic FX</slot3></slots></djsamplesdatabase>";
}

// A file with one user bank whose entries are given.
std::string fileWithBank(const std::string& name, const std::string& entries, const std::string& slots = "",
                         const std::string& categories = "") {
    // The groups carry no userGroup element here and are still read as user groups. The volume of
    // 0.3 differs from the 0.45 of a new bank, so a value that was not read shows up.
    return "<djsamplesdatabase>" + categories + "<banks><banks><bank><entries>" + entries + "</entries><name>" + name +
           "</name><volume>0.300000</volume></bank>\n</banks></banks><slots>" + slots + "</slots></djsamplesdatabase>";
}

// The volume of 0.25 differs from the 0.5 of an empty pad, so the tests can tell a stored value
// from the default.
std::string storedPad(const std::string& fileName, const std::string& userGroup = "1.000000") {
    StoredEntry e{fileName, fileName};
    e.userGroup = userGroup;
    e.volume = "0.250000";
    return "<entry>" + storedFields(e) + "</entry>\n";
}

}  // namespace

TEST(DJSamplesDatabase, NoFileGivesEmptyUserGroupsAndTheDefaultSlots) {
    SamplesHome home(kDefaultBankFiles);
    DJSamplesDatabase db;
    db.load();
    EXPECT_TRUE(db.getBanksGroupTypeUser(true).banks().empty());
    EXPECT_TRUE(db.getCategoriesGroupTypeUser(true).categories().empty());
    EXPECT_EQ(slotNames(db), kDefaultSlots);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(db.isSlotFactory(slot));
}

// Recording into a pad of an empty database, then saving, gives the whole
// example file byte for byte; loading it and saving again gives it back.
TEST(DJSamplesDatabase, WholeFileExampleAndRoundTrip) {
    SamplesHome home(kDefaultBankFiles);
    DJSamplesDatabase db;
    db.load();
    // Slot 0 would otherwise hold the factory bank Electro FX. Emptied, it makes the recording
    // create User Bank 1.
    db.setBankInSlot(nullptr, 0);
    auto path = db.pathAddUserRecordingInSlotAndPad(0, 0);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, home.userData().string() + "Rec 1.m4a");
    // No save is called here: adding the recording has already written the file.
    EXPECT_EQ(readAll(DJSamplesDatabase::databaseXmlPath()), recordingExample());

    DJSamplesDatabase again;
    again.load();
    EXPECT_EQ(slotNames(again), (std::vector<std::string>{"User Bank 1", "Synths 1", "Hoovers", "Classic FX"}));
    // A second database knows only what the file told it, so the same text again shows that
    // nothing was lost in reading.
    EXPECT_EQ(again.saveXml(), recordingExample());
}

TEST(DJSamplesDatabase, StoredPadsFillTheFirstNine) {
    struct Case {
        int stored;
        int filled;
    };
    // With 3 stored pads, s0 to s2 are filled and pads 3 to 8 stay empty at volume 0.5. With 11,
    // s0 to s8 fill the nine pads and s9 and s10 are dropped.
    for (Case c : {Case{3, 3}, Case{11, 9}}) {
        SamplesHome home(kDefaultBankFiles);
        std::string entries;
        for (int i = 0; i < c.stored; ++i)
            entries += storedPad("s" + std::to_string(i) + ".wav");
        touch(DJSamplesDatabase::databaseXmlPath(), fileWithBank("Mine", entries));
        DJSamplesDatabase db;
        db.load();
        auto bank = db.findBankNamed("Mine");
        ASSERT_TRUE(bank);
        EXPECT_FLOAT_EQ(bank->volume(), 0.3f);
        for (int pad = 0; pad < 9; ++pad) {
            const auto& entry = *bank->entries()[pad];
            if (pad < c.filled) {
                EXPECT_EQ(entry.fileName(), "s" + std::to_string(pad) + ".wav");
                EXPECT_FLOAT_EQ(entry.volume(), 0.25f) << "stored pads keep their own volume";
            } else {
                EXPECT_TRUE(entry.isEmpty());
                EXPECT_FLOAT_EQ(entry.volume(), 0.5f);
            }
        }
    }
}

TEST(DJSamplesDatabase, StoredUserGroupReadsAsABoolean) {
    SamplesHome home(kDefaultBankFiles);
    // The flag is read leniently: in " +007" the space, sign and zeros are passed over and the 7
    // makes it true, and the word "yes" is true as well. Both "0.000000" and "-0" are false.
    touch(
        DJSamplesDatabase::databaseXmlPath(),
        fileWithBank("Mine", storedPad("a.wav", "1.000000") + storedPad("b.wav", "1") + storedPad("c.wav", "0.000000") +
                                 storedPad("d.wav", " +007") + storedPad("e.wav", "yes") + storedPad("f.wav", "-0")));
    DJSamplesDatabase db;
    db.load();
    auto bank = db.findBankNamed("Mine");
    ASSERT_TRUE(bank);
    std::vector<bool> user;
    for (int pad = 0; pad < 6; ++pad)
        user.push_back(bank->entries()[pad]->userGroup());
    EXPECT_EQ(user, (std::vector<bool>{true, true, false, true, true, false}));
}

TEST(DJSamplesDatabase, SlotsFallBackToTheirDefaultBanks) {
    SamplesHome home(kDefaultBankFiles);
    // Each slot takes a different way: slot 0 names a user bank, slot 1 a factory bank other than
    // its default, slot 2 a bank that does not exist and slot 3 nothing. Hoovers therefore stands
    // in two slots at once, which is allowed.
    touch(DJSamplesDatabase::databaseXmlPath(),
          fileWithBank("Mine", "", "<slot0>Mine</slot0><slot1>Hoovers</slot1><slot2>Gone</slot2>"));
    DJSamplesDatabase db;
    db.load();
    EXPECT_EQ(slotNames(db), (std::vector<std::string>{"Mine", "Hoovers", "Hoovers", "Classic FX"}));
    EXPECT_FALSE(db.isSlotFactory(0));

    // The browser deletes the user bank of slot 0: the next save puts the
    // default there and writes all four slots.
    auto& users = db.getBanksGroupTypeUser(true).banks();
    // This works on the database's own list through a reference, and Mine is the only bank in it.
    // The slot itself is not touched; the save finds that its bank is no longer listed.
    users.erase(users.begin());
    db.save();
    EXPECT_EQ(slotName(db, 0), "Electro FX");
    const std::string text = readAll(DJSamplesDatabase::databaseXmlPath());
    // Slot 2 is now written as Hoovers, so the fallback chosen at load replaces the unknown name
    // for good.
    EXPECT_NE(text.find("<slots><slot0>Electro FX</slot0><slot1>Hoovers</slot1><slot2>Hoovers</slot2>"
                        "<slot3>Classic FX</slot3></slots>"),
              std::string::npos)
        << text;
}

TEST(DJSamplesDatabase, MissingDefaultBankLeavesTheSlotEmpty) {
    // The parts of a factory file name between the underscores give sound, bank, pad and category.
    // This one file therefore makes the bank Electro FX and none of the other three defaults.
    SamplesHome home({"Zap_Electro FX_Pad1_FX.m4a"});
    DJSamplesDatabase db;
    db.load();
    EXPECT_EQ(slotNames(db), (std::vector<std::string>{"Electro FX", "<none>", "<none>", "<none>"}));
    // An empty slot does not count as a factory slot, so false here does not mean that there is a
    // user bank to change.
    EXPECT_FALSE(db.isSlotFactory(1));
    db.save();
    // Empty slots are left out of the file altogether instead of being written with an empty name.
    EXPECT_NE(readAll(DJSamplesDatabase::databaseXmlPath()).find("<slots><slot0>Electro FX</slot0></slots>"),
              std::string::npos);
}

TEST(DJSamplesDatabase, CloneNamesCountUpAndKeepTheResourceFiles) {
    SamplesHome home(kDefaultBankFiles);
    DJSamplesDatabase db;
    db.load();
    auto factory = db.getBankInSlot(1);
    factory->entries()[0]->setVolume(0.9f);  // never reaches a clone
    db.cloneFactorySlotToUser(1);
    auto clone = db.getBankInSlot(1);
    EXPECT_EQ(clone->name(), "Synths 1 copy");
    EXPECT_FALSE(db.isSlotFactory(1));
    EXPECT_FLOAT_EQ(clone->volume(), 0.45f);
    for (int pad = 0; pad < 9; ++pad) {
        const auto& entry = *clone->entries()[pad];
        EXPECT_EQ(entry.fileName(), factory->entries()[pad]->fileName());
        // The bank belongs to the user but its pads keep the factory flag. That flag leads
        // fullPath to the resources folder, so cloning needs no copies of the sound files.
        EXPECT_FALSE(entry.userGroup());
        EXPECT_FLOAT_EQ(entry.volume(), 0.5f);
        EXPECT_FLOAT_EQ(entry.pitch(), 0.5f);
    }
    EXPECT_EQ(clone->entries()[0]->fullPath(), (home.resources() / "Pluck_Synths 1_Pad1_Synths.m4a").string());

    db.cloneFactorySlotToUser(1);  // a user bank now: nothing happens
    // Compares the pointers, so even a fresh clone with the same content would fail.
    EXPECT_EQ(db.getBankInSlot(1), clone);
    // With the factory bank back in the slot it can be cloned again. The first clone left the slot
    // but not the user group, so its name is taken and the next is "Synths 1 copy 2".
    db.setBankInSlot(factory, 1);
    db.cloneFactorySlotToUser(1);
    EXPECT_EQ(slotName(db, 1), "Synths 1 copy 2");
    EXPECT_EQ(db.getBanksGroupTypeUser(true).banks().size(), 2u);
}

TEST(DJSamplesDatabase, UserBankNamesSkipTakenOnesAndRunOut) {
    SamplesHome home(kDefaultBankFiles);
    DJSamplesDatabase db;
    db.load();
    auto& users = db.getBanksGroupTypeUser(true);
    users.addName("User Bank 1");
    // createUserBankIfSlotEmpty acts only on an empty slot, so the default bank has to go first.
    // "User Bank 1" is taken, which makes the new one number 2.
    db.setBankInSlot(nullptr, 2);
    db.createUserBankIfSlotEmpty(2);
    EXPECT_EQ(slotName(db, 2), "User Bank 2");
    db.createUserBankIfSlotEmpty(2);  // holds a bank: nothing
    EXPECT_EQ(users.banks().size(), 2u);

    // Together with 1 and 2 this takes every number up to 99. The next request then finds no name,
    // leaves the slot empty and adds no bank.
    for (int n = 3; n <= 99; ++n)
        users.addName("User Bank " + std::to_string(n));
    db.setBankInSlot(nullptr, 3);
    db.createUserBankIfSlotEmpty(3);
    EXPECT_EQ(db.getBankInSlot(3), nullptr);
    EXPECT_EQ(users.banks().size(), 99u);
}

// With Rec 1.m4a and Rec 2.wav among the samples the next is Rec 3; a stray
// Rec 3.m4a in the folder makes it Rec 4.
TEST(DJSamplesDatabase, RecordingNamesSkipTakenEntriesAndFiles) {
    struct Case {
        const char* strayFile;
        const char* expected;
    };
    for (Case c : {Case{nullptr, "Rec 3"}, Case{"Rec 3.m4a", "Rec 4"}}) {
        SamplesHome home(kDefaultBankFiles);
        // The stray file is in the folder but in no category, so only a look at the disk can rule
        // its number out.
        if (c.strayFile)
            touch(home.userData() / c.strayFile);
        DJSamplesDatabase db;
        db.load();
        auto& users = db.getCategoriesGroupTypeUser(true);
        // getNamed creates a missing category and getEntryForFileName a missing sample, whereas
        // findNamed only looks. The taken numbers are spread over two categories and two
        // extensions, and both still count.
        users.getNamed("Loops")->getEntryForFileName("Rec 1.m4a");
        users.getNamed("Takes")->getEntryForFileName("Rec 2.wav");
        // Gives slot 0 a user bank, so the recording goes onto its pad index 4 and no new bank is
        // needed.
        db.cloneFactorySlotToUser(0);
        const std::string fileName = std::string(c.expected) + ".m4a";
        EXPECT_EQ(db.pathAddUserRecordingInSlotAndPad(0, 4), home.userData().string() + fileName);

        auto recordings = users.findNamed("Recordings");
        ASSERT_TRUE(recordings);
        // The recording gets a category of its own and is also put on the pad; the other
        // categories only block numbers.
        ASSERT_EQ(recordings->samples().size(), 1u);
        const auto& rec = *recordings->samples()[0];
        EXPECT_EQ(rec.fileName(), fileName);
        EXPECT_EQ(rec.title(), c.expected);
        EXPECT_TRUE(rec.userGroup());
        EXPECT_EQ(rec.categoryName(), "Recordings");
        const auto& pad = *db.getBankInSlot(0)->entries()[4];
        EXPECT_EQ(pad.fileName(), fileName);
        EXPECT_EQ(pad.fullPath(), home.userData().string() + fileName);
        EXPECT_TRUE(fs::exists(DJSamplesDatabase::databaseXmlPath())) << "a recording saves";
    }
}

// With every number taken there is no file to record into that is not
// already a sample: no path, and nothing changes.
TEST(DJSamplesDatabase, AllRecordingNumbersTakenGiveNoPath) {
    SamplesHome home(kDefaultBankFiles);
    DJSamplesDatabase db;
    db.load();
    auto category = db.getCategoriesGroupTypeUser(true).getNamed("Recordings");
    // Takes the whole range of numbers, 1 to 1000, so the search for a name has to give up.
    for (int n = 1; n <= 1000; ++n)
        category->getEntryForFileName("Rec " + std::to_string(n) + ".m4a");
    db.setBankInSlot(nullptr, 0);
    EXPECT_EQ(db.pathAddUserRecordingInSlotAndPad(0, 0), std::nullopt);
    EXPECT_EQ(category->samples().size(), 1000u);
    // The slot was emptied beforehand to show this: a failed recording must not leave a new, empty
    // user bank behind.
    EXPECT_EQ(db.getBankInSlot(0), nullptr);
    EXPECT_FALSE(fs::exists(DJSamplesDatabase::databaseXmlPath()));
}

TEST(DJSamplesDatabase, TextRoundTripsWithReservedAndNonAsciiLetters) {
    // The inner block ends the first database before the second loads, so what is read later can
    // only come from the file.
    SamplesHome home(kDefaultBankFiles);
    {
        DJSamplesDatabase db;
        db.load();
        auto category = db.getCategoriesGroupTypeUser(true).getNamed("Rock & Roll <live>");
        auto entry = category->getEntryForFileName("Café & Crème.wav");
        entry->setTitle("Café & Crème");
        entry->setUserGroup(true);
        // The pad takes its category name from the entry it is copied from, so the name is set
        // before copyEntryAtIndex.
        entry->setCategoryName(category->name());
        auto bank = db.getBanksGroupTypeUser(true).getNamed("Rock & Roll");
        bank->copyEntryAtIndex(*entry, 8);
        db.setBankInSlot(bank, 3);
        db.save();
        const std::string text = readAll(DJSamplesDatabase::databaseXmlPath());
        // The raw text is checked as well as the values read back, because a writer and a reader
        // that both skipped the escaping could still agree with each other.
        EXPECT_NE(text.find("<slot3>Rock &amp; Roll</slot3>"), std::string::npos);
        EXPECT_NE(text.find("<name>Rock &amp; Roll &lt;live&gt;</name>"), std::string::npos);
    }
    DJSamplesDatabase db;
    db.load();
    EXPECT_EQ(slotName(db, 3), "Rock & Roll");
    const auto& pad = *db.getBankInSlot(3)->entries()[8];
    EXPECT_EQ(pad.fileName(), "Café & Crème.wav");
    EXPECT_EQ(pad.title(), "Café & Crème");
    EXPECT_EQ(pad.categoryName(), "Rock & Roll <live>");
    EXPECT_TRUE(db.isCategoryNameInUserGroup("Rock & Roll <live>"));
}

TEST(DJSamplesDatabase, NumbersAreWrittenAndReadInTheCLocale) {
    SamplesHome home(kDefaultBankFiles);
    TempFolder scratch("locale");
    // Under a decimal comma, ordinary C formatting would write 127,500000 and parsing of 127.5
    // would stop at the point. The numbers used here are exact in binary, so their six decimals
    // are exact too.
    CommaDecimalLocale comma(scratch.path());
    // Not every system can supply such a locale; the test is then skipped rather than passed
    // without having checked anything.
    if (!comma.available())
        GTEST_SKIP() << comma.skipReason();
    DJSamplesDatabase db;
    db.load();
    auto bank = db.getBanksGroupTypeUser(true).getNamed("Mine");
    bank->setVolume(0.75f);
    auto pad = bank->entries()[0];
    pad->setFileName("a.wav");
    pad->setBpm(127.5f);
    pad->setPitch(0.125f);
    db.save();
    const std::string text = readAll(DJSamplesDatabase::databaseXmlPath());
    // The volume was never set on this pad, so the 0.5 between the two changed values is the
    // default being written out.
    EXPECT_NE(text.find("<bpm>127.500000</bpm><volume>0.500000</volume><pitch>0.125000</pitch>"), std::string::npos);
    EXPECT_NE(text.find("<volume>0.750000</volume></bank>"), std::string::npos);
    DJSamplesDatabase again;
    again.load();
    auto read = again.findBankNamed("Mine");
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->volume(), 0.75f);
    EXPECT_FLOAT_EQ(read->entries()[0]->bpm(), 127.5f);
    EXPECT_FLOAT_EQ(read->entries()[0]->pitch(), 0.125f);
}

// Only the pads of user banks holding that very user sample are emptied;
// a cloned factory pad of the same file name stays.
TEST(DJSamplesDatabase, RemoveSampleInUserPadsMatchesNameAndGroup) {
    // A single factory file, so the clone has it on pad index 0. The user sample below gets the
    // same file name, and only the userGroup flag tells them apart.
    SamplesHome home({"Kick_Electro FX_Pad1_Drums.m4a"});
    DJSamplesDatabase db;
    db.load();
    db.cloneFactorySlotToUser(0);
    auto clone = db.getBankInSlot(0);
    auto user = std::make_shared<DJSamplesEntry>();
    user->setFileName("Kick_Electro FX_Pad1_Drums.m4a");
    user->setUserGroup(true);
    clone->copyEntryAtIndex(*user, 3);
    // Set after the copy and unlike the defaults, to show that emptying a pad takes its sample
    // away but keeps its volume and bpm.
    clone->entries()[3]->setVolume(0.8f);
    clone->entries()[3]->setBpm(99.0f);

    EXPECT_TRUE(db.removeSampleInUserPadsAsEntry(*user));
    EXPECT_FALSE(clone->entries()[0]->isEmpty()) << "the factory pad of that name stays";
    const auto& emptied = *clone->entries()[3];
    EXPECT_TRUE(emptied.isEmpty());
    EXPECT_FLOAT_EQ(emptied.volume(), 0.8f);
    EXPECT_FLOAT_EQ(emptied.bpm(), 99.0f);
    EXPECT_FALSE(db.isSlotFactory(0));
    EXPECT_FALSE(db.findBankNamed("Electro FX")->entries()[0]->isEmpty()) << "factory banks untouched";
    // The result tells whether a pad was emptied. The first call took the only match, so the
    // second finds none, although the factory pad still has that file name.
    EXPECT_FALSE(db.removeSampleInUserPadsAsEntry(*user));
}

// A file that an edit broke half way: what parsed is loaded, and the next
// save keeps the whole old text under a new name before writing.
TEST(DJSamplesDatabase, UnparsedFileIsSetAsideBeforeTheNextSave) {
    SamplesHome home(kDefaultBankFiles);
    // The checks below need the pad's file name and the bank's name, which follows the entries, to
    // lie within the first 400 characters. If the stored fields grow, the cut has to move with
    // them.
    const std::string broken = fileWithBank("Mine", storedPad("a.wav")).substr(0, 400) + "<<oops";
    touch(DJSamplesDatabase::databaseXmlPath(), broken);
    DJSamplesDatabase db;
    db.load();
    ASSERT_TRUE(db.findBankNamed("Mine"));
    EXPECT_EQ(db.findBankNamed("Mine")->entries()[0]->fileName(), "a.wav");
    // Number 1 is taken, so the broken text must go to number 2 and leave the older copy as it
    // was.
    touch(home.userData() / "sampleBanks-unparsed-1.xml", "older");
    db.save();
    EXPECT_EQ(readAll(home.userData() / "sampleBanks-unparsed-1.xml"), "older");
    EXPECT_EQ(readAll(home.userData() / "sampleBanks-unparsed-2.xml"), broken);
    EXPECT_EQ(readAll(DJSamplesDatabase::databaseXmlPath()), db.saveXml());
    db.save();  // its own file from now on
    // Number 3 would be the next free one, so its absence shows that the second save set nothing
    // aside.
    EXPECT_FALSE(fs::exists(home.userData() / "sampleBanks-unparsed-3.xml"));
}

// An edited file cannot make a pad or a delete reach outside the folders.
TEST(DJSamplesDatabase, StoredFileNamesThatAreNoLeafNamesAreDropped) {
    SamplesHome home(kDefaultBankFiles);
    touch(home.userData() / "keep.wav");
    // Joined to the user folder, this name would climb two levels out of it.
    StoredEntry escape{"../../victim.wav", "Escape"};
    escape.userGroup = "1.000000";
    StoredEntry good{"keep.wav", "Keep"};
    good.userGroup = "1.000000";
    // The same bad entry is put on a pad and into a category, as the two are treated differently:
    // the category loses the sample and keeps only keep.wav, while the pad keeps its place in the
    // bank and becomes empty.
    touch(DJSamplesDatabase::databaseXmlPath(),
          fileWithBank("Pads", "<entry>" + storedFields(escape) + "</entry>\n", "",
                       "<categories><categories><category><samples><sample>" + storedFields(escape) +
                           "</sample>\n<sample>" + storedFields(good) +
                           "</sample>\n</samples><name>Mine</name></category>\n</categories></categories>"));
    DJSamplesDatabase db;
    db.load();
    auto category = db.getCategoriesGroupTypeUser(true).findNamed("Mine");
    ASSERT_TRUE(category);
    ASSERT_EQ(category->samples().size(), 1u);
    EXPECT_EQ(category->samples()[0]->fileName(), "keep.wav");
    auto bank = db.findBankNamed("Pads");
    ASSERT_TRUE(bank);
    EXPECT_TRUE(bank->entries()[0]->isEmpty());
    // An empty path rather than the bare folder, so code that opens or deletes by this path is
    // given no place at all.
    EXPECT_EQ(bank->entries()[0]->fullPath(), "");
}

TEST(DJSamplesDatabase, LoadPacksBringsTheFactorySideWithAnyFlag) {
    SamplesHome home(kDefaultBankFiles);
    DJSamplesDatabase db;
    // The middle flag alone brings the same slots as a full load. With all three false the factory
    // group is emptied, and the slots lose their default banks with it.
    db.loadPack1Pack2Pack3(false, true, false);
    EXPECT_EQ(slotNames(db), kDefaultSlots);
    db.loadPack1Pack2Pack3(false, false, false);
    EXPECT_TRUE(db.getBanksGroupTypeUser(false).banks().empty());
    EXPECT_EQ(db.getBankInSlot(0), nullptr);
}

TEST(DJSamplesDatabase, LookupsAcrossGroups) {
    SamplesHome home(kDefaultBankFiles);
    DJSamplesDatabase db;
    db.load();
    auto& userCategories = db.getCategoriesGroupTypeUser(true);
    userCategories.getNamed("FX")->getEntryForFileName("Mine.wav");
    userCategories.getNamed("Vocals")->getEntryForFileName("Zap.wav");
    // The answer is true only when a user category has the name and no factory category does, so
    // FX gives false although both groups contain it.
    EXPECT_FALSE(db.isCategoryNameInUserGroup("FX")) << "a factory category has the name";
    EXPECT_TRUE(db.isCategoryNameInUserGroup("Vocals"));
    EXPECT_FALSE(db.isCategoryNameInUserGroup("Nothing"));
    // A sample can be looked up by its name without the extension, as here, or by its full file
    // name, as in the next line.
    EXPECT_EQ(db.findEntryInAllCategoriesNamed("Mine")->fileName(), "Mine.wav");
    EXPECT_EQ(db.findEntryInAllCategoriesNamed("Zap_Electro FX_Pad1_FX.m4a")->userGroup(), false);
    EXPECT_EQ(db.findEntryInAllCategoriesNamed("Nothing"), nullptr);

    auto user = db.getBanksGroupTypeUser(true).getNamed("Hoovers");  // shadowed by the factory one
    // Two banks are now called Hoovers, and a search by name gives the factory one. The group
    // lookup goes by the bank object instead, so it still tells the two apart.
    EXPECT_EQ(db.findBankNamed("Hoovers"), db.getBankInSlot(2));
    EXPECT_EQ(&db.getBanksGroupForBank(user), &db.getBanksGroupTypeUser(true));
    EXPECT_EQ(&db.getBanksGroupForBank(db.getBankInSlot(2)), &db.getBanksGroupTypeUser(false));

    auto& banks = db.getBanksGroupTypeUser(true);
    // Names are compared with their case, so "b" and "B" can stand side by side and only the
    // repeated "b" is refused. Hoovers is at index 0 and "b" at 1, which puts "B" at 2.
    EXPECT_TRUE(banks.addName("b"));
    EXPECT_TRUE(banks.addName("B"));
    EXPECT_FALSE(banks.addName("b"));
    EXPECT_EQ(banks.indexForName("B"), 2);
    banks.sortAlphabetic();
    std::vector<std::string> names;
    for (const auto& b : banks.banks())
        names.push_back(b->name());
    // Sorting goes by character code, so capitals come before small letters: B is 66, H is 72 and
    // b is 98. Indexes taken before the sort no longer hold, as "B" has moved from 2 to 0.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "Hoovers", "b"}));
}
