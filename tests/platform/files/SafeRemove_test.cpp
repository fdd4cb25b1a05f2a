/*
 * Checks removal that is confined to a list of root folders, and folder creation with a given
 * mode. Layout builds the same tree for each removal test: files inside the root, one file
 * outside, and links leading from inside to outside. Whether keep.txt survives tells if a link was
 * followed.
 */
#include "platform/files/SafeRemove.h"

#include "platform/files/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

// Members are initialised in the order they are declared, so home has to come first and root
// before roots, which copies it. When home is destroyed the whole tree goes with it.
struct Layout {
    orbel::test::TestHome home;
    fs::path root = home.path() / "app";
    fs::path outside = home.path() / "outside";
    std::vector<fs::path> roots{root};

    Layout() {
        fs::create_directories(root / "sub" / "deeper");
        fs::create_directories(outside);
        std::ofstream(root / "a.txt") << "a";
        std::ofstream(root / "sub" / "deeper" / "b.txt") << "b";
        std::ofstream(outside / "keep.txt") << "keep";
        fs::create_symlink(outside, root / "sub" / "link-to-outside");
        fs::create_symlink(outside / "keep.txt", root / "file-link");
    }
};

}  // namespace

TEST(RemoveInside, RemovesFoldersWithoutFollowingLinks) {
    Layout l;
    EXPECT_TRUE(RemoveInside(l.root / "file-link", l.roots));
    // The path ends in a slash and must still name the folder. The folder contains
    // link-to-outside, so the removal meets a link while it descends.
    EXPECT_TRUE(RemoveInside(l.root / "sub/", l.roots));
    // symlink_status looks at the entry itself, so even a dangling link left under this name would
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(l.root / "sub")));
    EXPECT_TRUE(fs::exists(l.outside / "keep.txt")) << "a link's target is never removed";
    EXPECT_TRUE(fs::exists(l.root / "a.txt"));
    EXPECT_FALSE(RemoveInside(l.root / "missing", l.roots));
}

TEST(RemoveInside, RefusesPathsThatResolveOutsideTheRoots) {
    Layout l;
    const fs::path refused[] = {
        l.outside / "keep.txt",                           // plainly outside
        l.root / ".." / "outside" / "keep.txt",           // climbs out
        l.root / "sub" / "link-to-outside" / "keep.txt",  // through a linked parent
        l.root,                                           // the root itself
        l.root / ".",
        "relative/path",
    };
    // The check and the removal must agree: what IsInsideRoots turns down, RemoveInside has to
    // leave alone.
    for (const auto& p : refused) {
        EXPECT_FALSE(IsInsideRoots(p, l.roots)) << p;
        EXPECT_FALSE(RemoveInside(p, l.roots)) << p;
    }
    EXPECT_TRUE(fs::exists(l.outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(l.root / "a.txt"));
}

TEST(RemoveAllInside, EmptiesTheFolderAndKeepsIt) {
    Layout l;
    EXPECT_TRUE(RemoveAllInside(l.root, l.roots));
    EXPECT_TRUE(fs::is_directory(l.root));
    EXPECT_TRUE(fs::is_empty(l.root));
    EXPECT_TRUE(fs::exists(l.outside / "keep.txt"));

    // The link lies inside the root, but emptying it would mean deleting in the folder it points
    // to.
    fs::create_symlink(l.outside, l.root / "linked");
    EXPECT_FALSE(RemoveAllInside(l.root / "linked", l.roots)) << "a linked folder is not emptied";
    EXPECT_TRUE(fs::exists(l.outside / "keep.txt"));
    EXPECT_FALSE(RemoveAllInside(l.root / "missing", l.roots));
}

TEST(CreateFolder, SetsTheModeAlsoOnAnExistingFolder) {
    orbel::test::TestHome home;
    // The parent folder cache does not exist yet either, so CreateFolder has to make both levels.
    const fs::path dir = home.path() / "cache" / "tmp";
    ASSERT_TRUE(CreateFolder(dir, 0700));
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ::chmod(dir.c_str(), 0755);
    // The mode was widened to 0755 just before, so a call that left an existing folder untouched
    // would fail the next check.
    ASSERT_TRUE(CreateFolder(dir, 0700));
    ::stat(dir.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    std::ofstream(home.path() / "file") << "x";
    EXPECT_FALSE(CreateFolder(home.path() / "file", 0700));
}
