/*
 * Checks three operations that give a file a new name without replacing one already there:
 * RenameNoReplace, CopyNoReplace and MoveNoReplace. Each test works in its own TempFolder and
 * looks at the result, the error or the contents. Where entries are counted, one too many would be
 * a temporary file left by the operation.
 */
#include "platform/files/Rename.h"

#include "support/TempFolder.h"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces become a default iterator, which marks the end of the stream.
    return {std::istreambuf_iterator<char>(in), {}};
}
int entries(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++n;
    return n;
}

}  // namespace

TEST(Rename, NoReplaceMovesToAFreeName) {
    orbel::test::TempFolder dir;
    put(dir / "a", "one");
    std::error_code ec;
    EXPECT_TRUE(RenameNoReplace(dir / "a", dir / "b", ec)) << ec.message();
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(get(dir / "b"), "one");
}

// Each operation leaves both files as they were when the name is taken.
TEST(Rename, NeverReplacesAnExistingFile) {
    using Op = bool (*)(const fs::path&, const fs::path&, std::error_code&);
    // The three functions share one signature, so the same checks run through a function pointer,
    // each time in a fresh folder.
    for (Op op : {Op{&RenameNoReplace}, Op{&CopyNoReplace}, Op{&MoveNoReplace}}) {
        orbel::test::TempFolder dir;
        put(dir / "a", "one");
        put(dir / "b", "two");
        std::error_code ec;
        EXPECT_FALSE(op(dir / "a", dir / "b", ec));
        EXPECT_EQ(ec, std::errc::file_exists);
        EXPECT_EQ(get(dir / "a"), "one");
        EXPECT_EQ(get(dir / "b"), "two");
        EXPECT_EQ(entries(dir.path()), 2) << "no temporary file left behind";
    }
}

TEST(Rename, CopyKeepsTheSourceAndItsMode) {
    orbel::test::TempFolder dir;
    put(dir / "a", std::string(200000, 'x'));
    ::chmod((dir / "a").c_str(), 0640);
    std::error_code ec;
    ASSERT_TRUE(CopyNoReplace(dir / "a", dir / "b", ec)) << ec.message();
    EXPECT_EQ(get(dir / "a"), get(dir / "b"));
    // The umask does not reduce what chmod sets, so the source has exactly 0640. A copy made with
    // default permissions would normally differ from that.
    EXPECT_EQ(fs::status(dir / "b").permissions(), fs::perms(0640));
    EXPECT_EQ(entries(dir.path()), 2);
}

TEST(Rename, MissingSourceOrFolderFails) {
    orbel::test::TempFolder dir;
    std::error_code ec;
    EXPECT_FALSE(MoveNoReplace(dir / "missing", dir / "b", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    // The source exists this time but is a folder, which CopyNoReplace has to refuse without
    // creating b. The folder then remains the only entry.
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(CopyNoReplace(dir / "folder", dir / "b", ec));
    EXPECT_FALSE(fs::exists(dir / "b"));
    EXPECT_EQ(entries(dir.path()), 1);
}

// The copy's temporary file has the short name of every atomic write, so any
// leaf the name check passes can be copied to, and a copy killed half-way is
// cleared like any dead write.
TEST(Rename, CopyToTheLongestLeafLeavesNoTemporary) {
    orbel::test::TempFolder dir;
    const fs::path from = dir.path() / "a.wav";
    put(from, "RIFF");
    // 251 characters plus the four of ".wav" make 255, the usual Linux limit for one name. A
    // temporary named after the target with anything added would not fit.
    const fs::path to = dir.path() / (std::string(251, 'x') + ".wav");
    std::error_code error;
    ASSERT_TRUE(CopyNoReplace(from, to, error)) << error.message();
    EXPECT_EQ(get(to), "RIFF");
    EXPECT_EQ(entries(dir.path()), 2);
}
