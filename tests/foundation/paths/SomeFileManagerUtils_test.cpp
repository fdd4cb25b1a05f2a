/*
 * Exercises the path and file helpers against a TestHome: where the application folders lie, what
 * start-up creates and empties, which removals are refused, and how moves, copies and dates
 * behave. Many results depend on a trailing slash, which marks a path as a folder. Tests that
 * write into the application folders call setupApplicationFolders first, because the streams used
 * here do not create missing folders. PathStrings works on text alone and needs no home.
 */
#include "foundation/paths/SomeFileManagerUtils.h"

#include "platform/files/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace SomeFileManagerUtils;

TEST(SomeFileManagerUtils, FoldersAndNamesUnderTheHome) {
    orbel::test::TestHome home;
    const std::string h = home.path().string();
    EXPECT_EQ(appPrivatePath(), h + "/data");
    EXPECT_EQ(appDocumentsPath(), h + "/Documents");
    EXPECT_EQ(appUserTemporaryPath(), h + "/data/temporary");
    EXPECT_EQ(appTemporaryPath(), h + "/cache/tmp");
    // An empty name still yields the separator, so a file name can be appended directly, as the
    // tests below do with the Documents path.
    EXPECT_EQ(pathInAppPrivate(""), h + "/data/");
    EXPECT_EQ(pathInAppPrivate("songsData/"), h + "/data/songsData/");
    EXPECT_EQ(pathInAppPrivate("settings.xml"), h + "/data/settings.xml");
    EXPECT_EQ(pathInAppDocuments(""), h + "/Documents/");
    EXPECT_EQ(pathInAppUserTemporary("x/y"), h + "/data/temporary/x/y");
    EXPECT_EQ(pathInAppResources(""), appResourcesPath() + "/");
    EXPECT_EQ(appResourcesPath().back() != '/', true);
}

TEST(SomeFileManagerUtils, StartUpCreatesTheFoldersAndEmptiesTheTemporaryOnes) {
    orbel::test::TestHome home;
    // Stands in for leftovers of an earlier run, nested and flat. The settings file written below
    // lies next to the temporary folder and must survive.
    fs::create_directories(home.path() / "data/temporary/old/deeper");
    std::ofstream(home.path() / "data/temporary/old/deeper/f") << "x";
    std::ofstream(home.path() / "data/temporary/g") << "x";
    fs::create_directories(home.path() / "cache/tmp");
    std::ofstream(home.path() / "cache/tmp/D0-123.mp3") << "x";
    std::ofstream(home.path() / "data/settings.xml") << "keep";

    setupApplicationFolders();
    for (const char* sub : {"data", "data/temporary", "data/songsData", "data/sampleBanks", "data/performance",
                            "data/webroot", "Documents", "cache/tmp"})
        EXPECT_TRUE(fs::is_directory(home.path() / sub)) << sub;
    EXPECT_TRUE(fs::is_empty(home.path() / "data/temporary"));
    EXPECT_TRUE(fs::is_empty(home.path() / "cache/tmp"));
    EXPECT_TRUE(fs::exists(home.path() / "data/settings.xml"));
    struct stat st {};
    ASSERT_EQ(::stat((home.path() / "cache/tmp").c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and keeps the permissions: 0700 gives
    // access to the owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    setupApplicationFolders();  // a second start finds everything in place
    EXPECT_TRUE(fs::is_directory(home.path() / "data/temporary"));
}

TEST(SomeFileManagerUtils, RemovalsStayInsideTheApplicationFolders) {
    orbel::test::TestHome home;
    setupApplicationFolders();
    const fs::path outside = home.path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "precious") << "x";
    // Emptying the temporary folder must remove this link without entering the folder it leads to.
    fs::create_symlink(outside, home.path() / "data/temporary/link");
    const std::string folder = pathInAppUserTemporary("sub/");
    createDirectoryAtPath(folder);
    std::ofstream(folder + "a") << "a";

    // Only the contents go, nested folders included; the folder itself stays.
    removeAllFilesInFolder(pathMakeWithFolderSeparator(appUserTemporaryPath()));
    EXPECT_TRUE(fs::is_empty(home.path() / "data/temporary"));
    EXPECT_TRUE(fs::exists(outside / "precious"));

    removePath((outside / "precious").string());
    // The text of this path starts with the private folder, but ".." leads out of it to
    // outside/precious. A check on the prefix alone would accept it, so the path has to be
    // resolved before it is judged.
    removePath(pathInAppPrivate("../outside/precious"));
    EXPECT_FALSE(pathRemove((outside / "precious").string()));
    removeAllFilesInFolder(outside.string() + "/");
    EXPECT_TRUE(fs::exists(outside / "precious"));

    createDirectoryAtPath(pathInAppPrivate("bank/inner"));
    std::ofstream(pathInAppPrivate("bank/inner/s.m4a")) << "s";
    // Without the trailing slash the path does not count as a folder and nothing is removed; with
    // it, the whole tree goes, inner files included.
    EXPECT_FALSE(pathRemoveFolder(pathInAppPrivate("bank")));
    EXPECT_TRUE(pathRemoveFolder(pathInAppPrivate("bank/")));
    EXPECT_FALSE(pathExists(pathInAppPrivate("bank")));
    // An empty path must simply be ignored.
    removePath("");
}

TEST(SomeFileManagerUtils, PathStrings) {
    EXPECT_TRUE(pathIsFolder("a/"));
    EXPECT_FALSE(pathIsFolder(""));
    // The empty string becomes the root here, and the root becomes the empty string two lines
    // down, so the two calls undo each other.
    EXPECT_EQ(pathMakeWithFolderSeparator(""), "/");
    EXPECT_EQ(pathMakeWithFolderSeparator("a/"), "a/");
    EXPECT_EQ(pathWithoutFolderSeparator("/"), "");
    EXPECT_EQ(pathWithoutFolderSeparator("a/b"), "a/b");
    EXPECT_EQ(pathFileName("a/b/"), "");
    EXPECT_EQ(pathFileName("a/b.wav"), "b.wav");
    EXPECT_EQ(pathFileName("plain"), "plain");
    EXPECT_EQ(pathFileExtension("a/b.tar.gz"), "gz");
    // A dot counts only in the last component, and not as its first character: "a.b/c" and
    // "a/.hidden" have no extension.
    EXPECT_EQ(pathFileExtension("a.b/c"), "");
    EXPECT_EQ(pathFileExtension("a/.hidden"), "");
    EXPECT_EQ(pathReplaceName("a/b/old.wav", "new.m4a"), "a/b/new.m4a");
    // What follows the last slash is replaced. Here that is nothing, so the name is appended.
    EXPECT_EQ(pathReplaceName("a/b/", "c"), "a/b/c");
    EXPECT_EQ(pathReplaceExtension("rec/Rec 1.wav", "m4a"), "rec/Rec 1.m4a");
    // With no extension to replace, one is added.
    EXPECT_EQ(pathReplaceExtension("rec/Rec 1", "m4a"), "rec/Rec 1.m4a");
}

TEST(SomeFileManagerUtils, MovesAndCopiesNeverReplace) {
    orbel::test::TestHome home;
    setupApplicationFolders();
    const std::string src = pathInAppPrivate("a.txt");
    std::ofstream(src) << "new";
    const std::string docs = pathInAppDocuments("");
    // The two files differ in content, so reading the target afterwards shows whether it was
    // overwritten.
    std::ofstream(docs + "a.txt") << "old";
    // A refused move must leave the source in place, as the copy and the move further down still
    // use it.
    EXPECT_FALSE(moveFileInFolder(src, docs));
    EXPECT_FALSE(copyFileInFolder(src, docs));
    std::ifstream in(docs + "a.txt");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old");
    EXPECT_TRUE(copyFileInFolder(src, pathInAppUserTemporary("")));
    // This target has no trailing slash, unlike the ones above, and is still taken as the folder
    // to move into.
    EXPECT_TRUE(moveFileInFolder(src, appPrivatePath() + "/songsData"));
    EXPECT_TRUE(pathExists(pathInAppPrivate("songsData/a.txt")));
    EXPECT_TRUE(pathExists(pathInAppUserTemporary("a.txt")));
    EXPECT_FALSE(pathExists(src));
}

TEST(SomeFileManagerUtils, ModificationDates) {
    orbel::test::TestHome home;
    const std::string a = (home.path() / "a").string(), b = (home.path() / "b").string();
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    EXPECT_FALSE(filePathModificationDate((home.path() / "missing").string()));
    // Going back a whole number of hours from the file's own date keeps the precision that the
    // file system stored, so the exact comparison after the write can hold. The shift also sets
    // the date clearly apart from that of b.
    const auto when = *filePathModificationDate(a) - std::chrono::hours(5);
    ASSERT_TRUE(setFilePathModificationDate(a, when));
    EXPECT_EQ(filePathModificationDate(a), when);
    EXPECT_FALSE(fileExistsAtPathAndHaveSameModificationDateOf(a, b));
    // The date goes from the first path to the second, so b takes on the older date of a.
    copyFileModificationDateFromTo(a, b);
    EXPECT_TRUE(fileExistsAtPathAndHaveSameModificationDateOf(b, a));
    // A missing file counts as different, not as an error.
    EXPECT_FALSE(fileExistsAtPathAndHaveSameModificationDateOf((home.path() / "missing").string(), a));
    EXPECT_GE(getAvailableMegabytesOnMainVolume(), 0);
}
