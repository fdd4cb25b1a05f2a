/*
 * Runs sample entries, and the categories that own them, against real files in a temporary home:
 * copying, emptying, renaming, importing, deleting and looking up. A test that touches the disk
 * makes its SamplesHome first, because the user and resources folders come from it, then places
 * files whose contents act as markers. Reading a marker back later shows whether a file was moved,
 * copied or left alone, while the entry's name and title show whether memory kept in step with the
 * disk.
 */
#include "libraries/samples/DJSamplesCategory.h"

#include "libraries/samples/SamplesTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orbel::test;
namespace fs = std::filesystem;

namespace {

// Makes a matching pair of entry and file. The file holds its own name as text, so a later read
// tells which file it began as, even under another name. The title starts out equal to the file
// name, extension included, which makes a title changed by a rename visible.
std::shared_ptr<DJSamplesEntry> userSample(const SamplesHome& home, const std::string& fileName) {
    touch(home.userData() / fileName, fileName);
    auto entry = std::make_shared<DJSamplesEntry>();
    entry->setFileName(fileName);
    entry->setTitle(fileName);
    entry->setUserGroup(true);
    return entry;
}

}  // namespace

TEST(DJSamplesEntry, NewCopyAndEmptyValues) {
    DJSamplesEntry entry;
    EXPECT_TRUE(entry.isEmpty());
    EXPECT_FLOAT_EQ(entry.volume(), 0.5f);
    EXPECT_FLOAT_EQ(entry.pitch(), 0.5f);
    EXPECT_EQ(entry.fullPath(), "");

    entry.setFileName("a.wav");
    entry.setTitle("A");
    entry.setLooped(true);
    entry.setBpm(128.0f);
    entry.setUserGroup(true);
    entry.setCategoryName("Loops");
    // Set away from the 0.5 defaults so that the copy can be told apart: its stored form shows
    // 0.500000 for both, so a copy takes over the names, loop flag, tempo and user flag but not
    // the volume or pitch.
    entry.setVolume(0.9f);
    entry.setPitch(0.1f);
    auto copy = entry.copyWithZone();
    EXPECT_EQ(copy->saveXml(),
              "<fileName>a.wav</fileName><title>A</title><looped>1</looped><bpm>128.000000</bpm>"
              "<volume>0.500000</volume><pitch>0.500000</pitch><userGroup>1.000000</userGroup>"
              "<categoryName>Loops</categoryName>");

    // Emptying a pad keeps its volume, pitch and tempo.
    entry.setEmpty();
    EXPECT_TRUE(entry.isEmpty());
    EXPECT_EQ(entry.title(), "");
    EXPECT_EQ(entry.categoryName(), "");
    EXPECT_FALSE(entry.looped());
    EXPECT_FLOAT_EQ(entry.bpm(), 128.0f);
    // The user flag survives as well; what emptying clears is the file name, title, category name
    // and loop flag.
    EXPECT_TRUE(entry.userGroup());
    EXPECT_FLOAT_EQ(entry.volume(), 0.9f);
    EXPECT_FLOAT_EQ(entry.pitch(), 0.1f);
}

TEST(DJSamplesEntry, EmptyPadIsStoredWithItsDefaults) {
    SamplesHome home;
    DJSamplesBank bank;
    std::string expected = "<entries>";
    for (int i = 0; i < 9; ++i)
        expected += storedEmptyPad();
    // The bank writes its own volume of 0.45 after the pads, not to be confused with the 0.5
    // stored in each of the nine pads.
    expected += "</entries><name></name><volume>0.450000</volume>";
    EXPECT_EQ(bank.saveXml(), expected);
}

TEST(DJSamplesEntry, RenameKeepsTheExtensionAndMovesTheFile) {
    SamplesHome home;
    auto kick = userSample(home, "Kick.wav");
    // The part after the dot in the new name gives way to the old extension, so "Big.Kick" on
    // "Kick.wav" becomes the file "Big.wav", while the title keeps the full "Big.Kick".
    EXPECT_TRUE(kick->renameToBaseName("Big.Kick"));
    EXPECT_EQ(kick->fileName(), "Big.wav");
    EXPECT_EQ(kick->title(), "Big.Kick");
    EXPECT_FALSE(fs::exists(home.userData() / "Kick.wav"));
    // The old name as content proves that the same file was moved rather than a new one written.
    EXPECT_EQ(readAll(home.userData() / "Big.wav"), "Kick.wav");
}

// A refused rename changes nothing: neither the entry nor any file.
TEST(DJSamplesEntry, RenameRefusesBadNamesAndTakenFiles) {
    SamplesHome home;
    touch(home.userData() / "Snare.wav", "other");
    // "Snare" is well formed but collides with Snare.wav once the extension is added; the others
    // fail on their form: path separators, a leading dot, no text, a control character. The escape
    // \x01 ends before the n, which is no hex digit.
    for (const char* name : {"Snare", "../Escape", "sub/dir", ".hidden", "", "bad\x01name"}) {
        auto kick = userSample(home, "Kick.wav");
        EXPECT_FALSE(kick->renameToBaseName(name)) << name;
        EXPECT_EQ(kick->fileName(), "Kick.wav");
        EXPECT_EQ(kick->title(), "Kick.wav");
        EXPECT_EQ(readAll(home.userData() / "Kick.wav"), "Kick.wav");
        EXPECT_EQ(readAll(home.userData() / "Snare.wav"), "other");
    }
    // Here the new name is fine and free, but there is no file to move, so the entry must keep its
    // old name.
    DJSamplesEntry missing;
    missing.setFileName("Gone.wav");
    missing.setUserGroup(true);
    EXPECT_FALSE(missing.renameToBaseName("Here"));
    EXPECT_EQ(missing.fileName(), "Gone.wav");
}

TEST(DJSamplesCategory, CopyAddUserFileFindsAFreeName) {
    SamplesHome home;
    TempFolder documents("documents");
    // Both source names are already taken in the user folder, which forces the search for a
    // numbered name. The contents "loop" and "bare" identify the two sources in the final checks.
    touch(documents / "Loop.wav", "loop");
    touch(documents / "Loop", "bare");
    touch(home.userData() / "Loop.wav");
    touch(home.userData() / "Loop");
    DJSamplesCategory category;
    category.setName("Imports");

    struct Case {
        const char* source;
        bool move;
        const char* fileName;
        const char* title;
    };
    // The order matters. The first copy takes "Loop copy 1.wav", so the second import of the same
    // source gets number 2, and it comes last for that source because it moves the file away. The
    // source without an extension yields "Loop copy 1.", dot kept, which differs from "Loop copy
    // 1.wav", so number 1 is still free for it.
    for (Case c : {Case{"Loop.wav", false, "Loop copy 1.wav", "Loop copy 1"},
                   Case{"Loop.wav", true, "Loop copy 2.wav", "Loop copy 2"},
                   Case{"Loop", false, "Loop copy 1.", "Loop copy 1"}}) {
        auto entry = category.copyAddUserFileDoFileMove(documents / c.source, c.move);
        ASSERT_TRUE(entry) << c.fileName;
        EXPECT_EQ(entry->fileName(), c.fileName);
        EXPECT_EQ(entry->title(), c.title);
        EXPECT_TRUE(entry->userGroup());
        EXPECT_EQ(entry->categoryName(), "Imports");
        // The name is appended without a separator, so the user folder's path has to end in one.
        EXPECT_EQ(entry->fullPath(), home.userData().string() + c.fileName);
        EXPECT_TRUE(fs::exists(home.userData() / c.fileName));
        EXPECT_EQ(category.samples().back(), entry);
    }
    EXPECT_FALSE(fs::exists(documents / "Loop.wav")) << "moved";
    EXPECT_EQ(readAll(home.userData() / "Loop copy 2.wav"), "loop");
    EXPECT_EQ(readAll(home.userData() / "Loop copy 1."), "bare");
}

// A failed copy or move adds no entry; a source whose name is no valid file
// name is refused before anything is touched.
TEST(DJSamplesCategory, CopyAddUserFileFailuresAddNothing) {
    SamplesHome home;
    TempFolder documents("documents");
    touch(documents / ".hidden.wav");
    // A folder that exists and carries a .wav name: being present under a fitting name is not
    // enough for an import.
    fs::create_directory(documents / "Folder.wav");
    DJSamplesCategory category;
    EXPECT_FALSE(category.copyAddUserFileDoFileMove(documents / "Missing.wav", false));
    EXPECT_FALSE(category.copyAddUserFileDoFileMove(documents / "Missing.wav", true));
    EXPECT_FALSE(category.copyAddUserFileDoFileMove(documents / ".hidden.wav", true));
    EXPECT_FALSE(category.copyAddUserFileDoFileMove(documents / "Folder.wav", false));
    EXPECT_TRUE(category.samples().empty());
    EXPECT_TRUE(fs::exists(documents / ".hidden.wav"));
    EXPECT_TRUE(fs::is_empty(home.userData()));
}

TEST(DJSamplesCategory, RemoveSampleDeletesOnlyUserFilesInTheFolder) {
    SamplesHome home;
    DJSamplesCategory category;
    category.samples().push_back(userSample(home, "Mine.wav"));
    auto factory = std::make_shared<DJSamplesEntry>();
    // Left without the user flag, which is what makes this a factory sample to the removal below.
    factory->setFileName("Zap_Electro FX_Pad1_FX.m4a");
    touch(home.resources() / factory->fileName());
    category.samples().push_back(factory);
    // Built in memory, as no stored file can give it.
    auto aimed = userSample(home, "x.wav");
    // Renamed only after userSample has written x.wav, so the entry is flagged as a user sample
    // but names a file outside the user folder.
    aimed->setFileName("../victim.wav");
    touch(home.userData() / ".." / "victim.wav");
    category.samples().push_back(aimed);

    // Removal shifts the later entries down: afterwards index 0 is the factory sample and index 1
    // the entry aimed outside.
    category.removeSampleAndFileAtIndex(0);
    EXPECT_FALSE(fs::exists(home.userData() / "Mine.wav"));
    ASSERT_EQ(category.samples().size(), 2u);
    category.removeSampleAndFileAtIndex(0);  // the factory sample stays
    EXPECT_EQ(category.samples().size(), 2u);
    EXPECT_TRUE(fs::exists(home.resources() / factory->fileName()));
    // Dropping the entry and deleting the file are separate decisions: this entry leaves the list
    // although its file stays.
    category.removeSampleAndFileAtIndex(1);
    EXPECT_TRUE(fs::exists(home.userData() / ".." / "victim.wav"));
    EXPECT_EQ(category.samples().size(), 1u);
    // An index past the end or below zero is ignored.
    category.removeSampleAndFileAtIndex(5);
    category.removeSampleAndFileAtIndex(-1);
    EXPECT_EQ(category.samples().size(), 1u);
}

TEST(DJSamplesCategory, FindsByFileAndBaseName) {
    DJSamplesCategory category;
    // The get form adds an entry when the name is new and returns the existing one otherwise, so
    // three calls with two names leave two samples. The find forms return null instead of adding.
    auto a = category.getEntryForFileName("Kick.wav");
    EXPECT_EQ(category.getEntryForFileName("Kick.wav"), a);
    auto b = category.getEntryForFileName("Snare.m4a");
    EXPECT_EQ(category.samples().size(), 2u);
    EXPECT_EQ(category.findEntryForFileName("Snare.m4a"), b);
    EXPECT_EQ(category.findEntryForFileName("Snare"), nullptr);
    EXPECT_EQ(category.findEntryForBaseName("Snare"), b);
    // The base name lookup drops the extension of the name asked for too: "Kick.aiff" is reduced
    // to "Kick" and matches Kick.wav.
    EXPECT_EQ(category.findEntryForBaseName("Kick.aiff"), a);
    EXPECT_EQ(category.findEntryForBaseName("Hat"), nullptr);
}
