/*
 * Exercises WriteFileAtomically on real folders: each test gets a fresh TestHome, writes into it,
 * then looks at the bytes, the mode or the entries left behind. A leftover temporary file shows up
 * as one entry too many. The last test plants files as dead and live writers would leave them and
 * checks which of them the next write clears away.
 */
#include "platform/files/AtomicWrite.h"

#include "platform/files/Names.h"
#include "platform/files/TestHome.h"
#include "support/SmallDisk.h"

#include <fcntl.h>
#include <set>
#include <sys/file.h>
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

// Counts what lies directly in the folder, files and subfolders alike, without descending.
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

    // The added group_read bit is missing from the mode of a newly made file checked above, so the
    // later check shows that the mode came from the file being replaced.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The explicit length keeps the zero byte: 6 bytes for "second", 1 for the zero and 5 for
    // "bytes" make 12. Built from the bare literal, the string would stop at the zero.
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
        // The limit object ends with this block, before the old file is read back. The 5000 bytes
        // go well past the 1000 given here, so the write has to break off part way.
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
    // The one entry counted below is the folder itself, so a write that fails on its target must
    // also clear its temporary file.
    EXPECT_FALSE(WriteFileAtomically(home.path() / "folder", "x", error));
    EXPECT_TRUE(fs::is_directory(home.path() / "folder"));
    EXPECT_EQ(entriesIn(home.path()), 1u);
}

TEST(WriteFileAtomically, AnyLeafThatPassesTheNameCheckCanBeWritten) {
    orbel::test::TestHome home;
    // 255 bytes is the usual Linux limit for one name, so a temporary name made by adding a suffix
    // to the leaf would not fit for the longest ones.
    for (std::size_t length : {1u, 247u, 248u, 255u}) {
        const std::string leaf(length, 'n');
        ASSERT_TRUE(platform::files::IsValidLeafName(leaf));
        std::error_code error;
        EXPECT_TRUE(WriteFileAtomically(home.path() / leaf, "x", error)) << length << ": " << error.message();
        EXPECT_EQ(readAll(home.path() / leaf), "x");
    }
}

// Temporary files of writes killed half-way go at the next write into their
// folder; a live writer's file (locked), an empty one just made, and files of
// other names stay.
TEST(WriteFileAtomically, NextWriteRemovesTemporariesOfDeadWrites) {
    orbel::test::TestHome home;
    const fs::path dir = home.path();
    auto make = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    make(".orbel-a1b2c3.tmp", std::string(4096, 'k'));  // killed mid-write
    const fs::path oldEmpty = make(".orbel-d4e5f6.tmp", "");
    // Access and modification time both go back to the year 2001. Being empty is not enough to be
    // cleared: the fresh empty file made next has to stay.
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, oldEmpty.c_str(), longAgo, 0), 0);  // killed before writing
    make(".orbel-g7h8i9.tmp", "");                                      // just made by a live writer
    const fs::path live = make(".orbel-j0k1l2.tmp", "half");            // a live writer holds it
    // flock ties the lock to this open file, so it lasts until the descriptor is closed and plays
    // the part of a writer still at work.
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Eight characters stand between prefix and suffix here, where the names that get cleared have
    // six.
    make(".orbel-toolong1.tmp", "k");
    make("notes.tmp", "k");
    make(".settings.xml.a1b2c3", "k");
    fs::create_directory(dir / ".orbel-m3n4o5.tmp");

    ASSERT_TRUE(WriteFileAtomically(dir / "settings.xml", "new"));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        left.insert(e.path().filename().string());
    ::close(held);
    EXPECT_EQ(left, (std::set<std::string>{".orbel-g7h8i9.tmp", ".orbel-j0k1l2.tmp", ".orbel-toolong1.tmp", "notes.tmp",
                                           ".settings.xml.a1b2c3", ".orbel-m3n4o5.tmp", "settings.xml"}));
    // Once the live writer is gone, its file is stale too.
    EXPECT_EQ(platform::files::RemoveStaleTemporaries(dir), 1);
    // The one file removed was the one whose lock has just been released; this empty one is still
    // too new.
    EXPECT_TRUE(fs::exists(dir / ".orbel-g7h8i9.tmp"));
}
