/*
 * Checks that ExchangePaths makes two existing folders trade places, contents included, and that a
 * call with one side missing fails with an error and leaves the other side as it was. The folders
 * are built in a fresh TestHome.
 */
#include "platform/files/Exchange.h"

#include "platform/files/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using platform::files::ExchangePaths;

namespace {

std::string contents(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ExchangePaths, SwapsTwoFoldersWithTheirContents) {
    orbel::test::TestHome home;
    fs::create_directories(home.path() / "a");
    fs::create_directories(home.path() / "b");
    // Both folders hold a file of the same name with different text, so reading x tells which
    // folder now sits at each path.
    std::ofstream(home.path() / "a" / "x") << "old";
    std::ofstream(home.path() / "b" / "x") << "new";
    std::error_code ec;
    ASSERT_TRUE(ExchangePaths(home.path() / "a", home.path() / "b", ec)) << ec.message();
    EXPECT_EQ(contents(home.path() / "a" / "x"), "new");
    EXPECT_EQ(contents(home.path() / "b" / "x"), "old");
}

TEST(ExchangePaths, AMissingSideChangesNothing) {
    orbel::test::TestHome home;
    fs::create_directories(home.path() / "a");
    std::ofstream(home.path() / "a" / "x") << "old";
    std::error_code ec;
    EXPECT_FALSE(ExchangePaths(home.path() / "a", home.path() / "missing", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_EQ(contents(home.path() / "a" / "x"), "old");
    EXPECT_FALSE(fs::exists(home.path() / "missing"));
}
