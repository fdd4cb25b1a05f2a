// The shared folder screen: what it lists and how, ticks, previews and the
// copies into the category.
#include "SampleScreensRig.h"

#include "platform/ui/NavigationBar.h"
#include "support/FileText.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

using library_test::SampleScreensRig;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and replaces a file already there. The default content is four
// bytes and no playable audio, enough where only the listing is tested.
void touch(fs::path const& p, std::string const& bytes = "RIFF") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The base rig is built first, so documents() can be used in the constructor's body. The files
// have to be written before the screen opens, for the screen to find them.
struct SharedRig : SampleScreensRig {
    // The files put into Documents, then the shared folder opened for Drums.
    explicit SharedRig(std::vector<std::string> const& files) {
        // Each file's bytes carry its own name, so a copy can be traced back to its source.
        for (auto const& f : files)
            touch(documents() / f, "bytes of " + f);
        openOnHits();
        rig().samples().doImportShared();
        step(0.3);
    }
    SharedRig& rig() { return *this; }
    // The tests do not rely on the order of filesList, so it is sorted here by byte value:
    // capitals come before small letters, which puts "Ambient..." ahead of "a.wav".
    std::vector<std::string> sortedList() const {
        auto list = shared().filesList();
        std::sort(list.begin(), list.end());
        return list;
    }
    // A name that is not listed gives the list's size, one past the last row, and not -1.
    int rowOf(std::string const& name) const {
        auto const& list = shared().filesList();
        return int(std::find(list.begin(), list.end(), name) - list.begin());
    }
    // Null when the table has no cell for the row or one of another type; the callers use it
    // unchecked.
    std::shared_ptr<DJSB_TableViewCell> cell(int row) const {
        return std::dynamic_pointer_cast<DJSB_TableViewCell>(shared().tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Left in the category's own order, because the import test checks the order in which copies
    // are added.
    std::vector<std::string> hits() const {
        std::vector<std::string> out;
        for (auto const& e : database().getCategoriesGroupTypeUser(true).findNamed("Hits")->samples())
            out.push_back(e->fileName());
        return out;
    }
};

}  // namespace

TEST(DJSB_SharedFolderViewController, ListsOnlyAudioFilesOfTheFolderItself) {
    SampleScreensRig seedOnly;  // the home's Documents exist once the shell ran
    fs::path const docs = seedOnly.documents();
    touch(docs / "a.MP3");
    touch(docs / "b.aiff");
    touch(docs / "c.txt");
    touch(docs / "SongsMetadata.bin");
    touch(docs / "e.Wav");
    touch(docs / "noextension");
    // A folder with an audio extension: the name alone must not get it listed.
    fs::create_directories(docs / "d.wav");
    // Audio in a subfolder stays out, as the listing does not descend.
    touch(docs / "inner" / "f.wav");
    ::mkfifo((docs / "pipe.wav").c_str(), 0600);
    // The byte 0xff occurs nowhere in valid UTF-8, so this name is not text that could be shown.
    touch(docs / "bad\xff.wav");
    touch(docs / ".hidden.wav");
    auto list = DJSB_SharedFolderViewController::listAudioFiles(docs.string());
    std::sort(list.begin(), list.end());
    // Extensions match in any letter case, and the names come back spelled as they are on disk.
    EXPECT_EQ(list, (std::vector<std::string>{"a.MP3", "e.Wav"}));
    // A folder that does not exist gives an empty list instead of an exception.
    EXPECT_TRUE(DJSB_SharedFolderViewController::listAudioFiles((docs / "none").string()).empty());
}

// Up to 20 characters a name stays whole; beyond that the first 19 are kept and "..." is added.
// "Ambient pad loop long.wav" has 25 and is cut after "lo".
TEST(DJSB_SharedFolderViewController, LongNamesAreShortenedByCharacters) {
    std::string e19, e20, e25;
    // Each "\xc3\xa9" is one character in two bytes. e19 gets 19 of them; e20 and e25 are built
    // from it below. e20 is 40 bytes long and must still be shown whole, which a count of bytes
    // would not allow.
    for (int i = 0; i < 25; ++i)
        (i < 19 ? e19 : e20) += "\xc3\xa9";
    e20 = e19 + "\xc3\xa9";
    e25 = e20 + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
    struct Case {
        std::string name, shown;
    } const cases[] = {
        {"Ambient pad loop long.wav", "Ambient pad loop lo..."},
        {"exactly twenty c.wav", "exactly twenty c.wav"},
        {"short.wav", "short.wav"},
        {e20, e20},
        {e25, e19 + "..."},
    };
    for (auto const& c : cases)
        EXPECT_EQ(DJSB_SharedFolderViewController::shownName(c.name), c.shown) << c.name;
}

TEST(DJSB_SharedFolderViewController, TicksAreCopiedInTheirOrderAndDocumentsKeepsItsFiles) {
    SharedRig rig({"a.wav", "b.wav", "loop.wav", "Ambient pad loop long.wav"});
    // A file of this name already in the user folder forces the import to find another name for
    // its copy.
    touch(rig.userFolder() / "loop.wav", "older loop");
    auto& s = rig.shared();
    EXPECT_EQ(rig.sortedList(), (std::vector<std::string>{"Ambient pad loop long.wav", "a.wav", "b.wav", "loop.wav"}));
    rig.window().layoutIfNeeded();
    EXPECT_EQ(rig.cell(rig.rowOf("Ambient pad loop long.wav"))->textLabel()->text(), "Ambient pad loop lo...");
    EXPECT_FALSE(rig.cell(0)->rowPlayButton()->isHidden());

    // Tapped in an order unlike the alphabet's, so the checks can tell the order of ticking from
    // that of the names.
    for (auto const* name : {"b.wav", "a.wav", "loop.wav", "Ambient pad loop long.wav"})
        rig.tapRow(*s.tableView(), rig.rowOf(name));
    rig.tapRow(*s.tableView(), rig.rowOf("Ambient pad loop long.wav"));  // ticked off again
    EXPECT_EQ(s.filesImport(), (std::vector<std::string>{"b.wav", "a.wav", "loop.wav"}));
    EXPECT_EQ(rig.cell(rig.rowOf("b.wav"))->accessoryType(), platform::ui::TableViewCellAccessory::Checkmark);
    EXPECT_EQ(rig.cell(rig.rowOf("Ambient pad loop long.wav"))->accessoryType(),
              platform::ui::TableViewCellAccessory::None);
    // The ticks show on screen: a checkmark is dark on the white row.
    auto const mark = rig.inWindow(*rig.cell(rig.rowOf("b.wav")));
    auto const none = rig.inWindow(*rig.cell(rig.rowOf("Ambient pad loop long.wav")));
    rig.frame();
    // Looks at a strip 22 wide near the row's right edge, where the checkmark is drawn, for dark
    // pixels. The ticked row is measured against the unticked one, so no absolute amount has to be
    // fixed.
    double const ticked = rig.probe({mark.maxX() - 30, mark.y() + 8, 22, mark.height() - 16}, {50, 50, 50}, 90);
    double const unticked = rig.probe({none.maxX() - 30, none.y() + 8, 22, none.height() - 16}, {50, 50, 50}, 90);
    EXPECT_GT(ticked, unticked);

    rig.tapCentre(*rig.shared().navigationBar()->rightBarButtonItems().front());
    rig.step(0.6);
    EXPECT_EQ(rig.screensInPlace().back(), "samples");
    EXPECT_TRUE(rig.alertMessages().empty());
    // The two samples already there come first, then the copies in the order ticked. loop.wav was
    // taken, so its copy becomes "loop copy 1.wav" and the older file keeps its bytes.
    EXPECT_EQ(rig.hits(), (std::vector<std::string>{"kick.wav", "snare.wav", "b.wav", "a.wav", "loop copy 1.wav"}));
    EXPECT_EQ(orbel::test::readAll(rig.userFolder() / "loop.wav"), "older loop");
    EXPECT_EQ(orbel::test::readAll(rig.userFolder() / "loop copy 1.wav"), "bytes of loop.wav");
    for (auto const* name : {"a.wav", "b.wav", "loop.wav"})
        EXPECT_TRUE(fs::exists(rig.documents() / name)) << name;
    EXPECT_EQ(rig.samples().list()->count(), 5) << "the samples list reloads";
}

TEST(DJSB_SharedFolderViewController, NothingTickedAlertsAndAFileGoneAlertsAfterTheSlide) {
    SharedRig rig({"a.wav", "b.wav"});
    auto& s = rig.shared();
    // With nothing ticked the screen stays where it is and only the alert appears.
    s.onImport();
    rig.step(0.3);
    EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{"Select one or more samples to import."});
    EXPECT_EQ(rig.screensInPlace().back(), "shared");
    rig.pressAlert();

    rig.tapRow(*s.tableView(), rig.rowOf("a.wav"));
    rig.tapRow(*s.tableView(), rig.rowOf("b.wav"));
    // Removed after being ticked, so the copy fails on the first of the two. b.wav must still be
    // imported, and the failure gives one alert, seen once the samples screen is back.
    fs::remove(rig.documents() / "a.wav");
    s.onImport();
    rig.step(0.6);
    EXPECT_EQ(rig.screensInPlace().back(), "samples");
    EXPECT_EQ(rig.alertMessages(), std::vector<std::string>{"Errors importing audio file."});
    EXPECT_EQ(rig.hits(), (std::vector<std::string>{"kick.wav", "snare.wav", "b.wav"}));
}

TEST(DJSB_SharedFolderViewController, PlayShowsTheStopPictureUntilTheSecondTap) {
    SharedRig rig({"a.wav", "b.wav"});
    auto& s = rig.shared();
    rig.window().layoutIfNeeded();
    auto play = rig.cell(0)->rowPlayButton();
    auto const at = rig.inWindow(*play);
    // The stop picture is the lit, red one.
    auto red = [&] {
        rig.frame();
        return rig.probe(at, {235, 45, 40}, 70);
    };
    EXPECT_LT(red(), 0.01);
    rig.tapCentre(*play);
    // The cell passes a button's tap on about a hundredth of a second later, so time has to move
    // before the result can be seen.
    rig.step(0.02);
    EXPECT_EQ(s.previewIndex(), 0);
    EXPECT_EQ(rig.sampler.calls, std::vector<std::string>{"preview " + (rig.documents() / s.filesList()[0]).string()});
    EXPECT_TRUE(play->isHighlighted());
    EXPECT_GT(red(), 0.03);
    rig.tapCentre(*play);
    rig.step(0.02);
    EXPECT_EQ(s.previewIndex(), -1);
    EXPECT_FALSE(play->isHighlighted());
    EXPECT_EQ(rig.sampler.calls.back(), "preview nil");

    // The timer ends a preview after the file's duration.
    rig.tapCentre(*play);
    rig.step(1.6);
    EXPECT_EQ(s.previewIndex(), -1);
}
