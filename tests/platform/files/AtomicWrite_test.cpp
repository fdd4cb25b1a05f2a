#include "platform/files/AtomicWrite.h"

#include "platform/files/TestHome.h"
#include "support/SmallDisk.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::files::WriteFileAtomically;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t entriesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}


}  // namespace

TEST(WriteFileAtomically, WritesAndReplacesWholeFileKeepingItsMode) {
    orbel::test::TestHome home;
    const fs::path file = home.path() / "settings.xml";
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    EXPECT_EQ(readAll(file), "first");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(file, std::string("second\0bytes", 12)));
    EXPECT_EQ(readAll(file), std::string("second\0bytes", 12));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entriesIn(home.path()), 1u) << "no temporary file left behind";
}

TEST(WriteFileAtomically, FailurePartWayLeavesOldFileWhole) {
    orbel::test::TestHome home;
    const fs::path file = home.path() / "songs.s";
    const std::string old(100, 'o');
    ASSERT_TRUE(WriteFileAtomically(file, old));

    std::error_code error;
    {
        orbel::test::SmallDisk limit(1000);
        EXPECT_FALSE(WriteFileAtomically(file, std::string(5000, 'n'), error));
    }
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(entriesIn(home.path()), 1u) << "the partial temporary file is removed";
}

TEST(WriteFileAtomically, MissingFolderOrFolderTargetFailsWithReason) {
    orbel::test::TestHome home;
    std::error_code error;
    EXPECT_FALSE(WriteFileAtomically(home.path() / "missing" / "f", "x", error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    fs::create_directory(home.path() / "folder");
    EXPECT_FALSE(WriteFileAtomically(home.path() / "folder", "x", error));
    EXPECT_TRUE(fs::is_directory(home.path() / "folder"));
    EXPECT_EQ(entriesIn(home.path()), 1u);
}
