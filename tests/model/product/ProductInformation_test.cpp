/*
 * Checks the build code, the reading of bundle properties from a property list file, and the
 * application's own version texts. The first test feeds fixed dates to a static function, the
 * second writes small files to a temporary folder and builds one object per file, and the third
 * reads the shared object that the build's own file fills. Absent or unusable input is expected to
 * give empty strings, not an error.
 */
#include "model/product/ProductInformation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "model/support/ModelRig.h"
#include "platform/defaults/Value.h"
#include "support/TempFolder.h"

// The code is the last digit of the year, a letter for the month from A for January to L for
// December, and the day in two digits. "May  5 2012" gives 2, E for the fifth month and 05.
TEST(ProductInformation, BuildCodeFromTheBuildDate) {
    struct Case {
        const char* date;
        const char* code;
    };
    // One-digit days are padded with a space, as the compiler's __DATE__ does, and must come out
    // with a leading zero.
    for (const Case& c : {Case{"May  5 2012", "2E05"}, Case{"Dec 31 2019", "9L31"}, Case{"Jan 10 2020", "0A10"},
                          Case{"Jan  1 2020", "0A01"}, Case{"Sep 30 2026", "6I30"}}) {
        EXPECT_EQ(ProductInformation::buildVersionCodeForDate(c.date), c.code) << c.date;
    }
    // The real build date changes, so just the shape of the code can be checked here.
    EXPECT_TRUE(std::regex_match(ProductInformation::buildVersionCode(), std::regex("[0-9][A-L][0-3][0-9]")))
        << ProductInformation::buildVersionCode();
}

TEST(ProductInformation, ReadsTheInformationFile) {
    orbel::test::TempFolder folder("info");
    // Returns the path so that a file can be written right inside the case list below.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return folder / name;
    };
    platform::Value::Dictionary both{{"CFBundleIdentifier", "com.example.Deck.App"}, {"CFBundleVersion", "2.3"}};
    ASSERT_TRUE(platform::WritePlistFile(folder / "both.plist", platform::Value(both)));
    ASSERT_TRUE(platform::WritePlistFile(
        folder / "plain.plist", platform::Value(platform::Value::Dictionary{{"CFBundleIdentifier", "Plain"}})));
    ASSERT_TRUE(platform::WritePlistFile(folder / "array.plist", platform::Value(platform::Value::Array{"x"})));
    // Both keys are present but hold numbers, which must read as empty strings and not be turned
    // into text.
    ASSERT_TRUE(platform::WritePlistFile(
        folder / "numbers.plist",
        platform::Value(platform::Value::Dictionary{{"CFBundleIdentifier", 7}, {"CFBundleVersion", 1.5}})));

    struct Case {
        std::filesystem::path file;
        const char* version;
        const char* identifier;
        const char* shortIdentifier;
    };
    // The short identifier is the part after the last dot, so "com.example.Deck.App" gives "App",
    // while "Plain" has no dot and stays whole.
    for (const Case& c :
         {Case{folder / "both.plist", "2.3", "com.example.Deck.App", "App"},
          Case{folder / "plain.plist", "", "Plain", "Plain"}, Case{folder / "missing.plist", "", "", ""},
          Case{write("garbage.plist", "<plist><dict><key>CFBundle"), "", "", ""},
          Case{folder / "array.plist", "", "", ""}, Case{folder / "numbers.plist", "", "", ""}}) {
        SCOPED_TRACE(c.file.filename().string());
        ProductInformation info(c.file);
        EXPECT_EQ(info.bundleVersion(), c.version);
        EXPECT_EQ(info.bundleIdentifier(), c.identifier);
        EXPECT_EQ(info.bundleShortIdentifier(), c.shortIdentifier);
    }
}

TEST(ProductInformation, TheBuildWritesItsOwnInformationFile) {
    model_test::ModelRig rig;
    const ProductInformation& info = ProductInformation::shared();
    EXPECT_EQ(&info, &ProductInformation::shared());
    EXPECT_EQ(info.bundleVersion(), ORBEL_PROJECT_VERSION);
    EXPECT_EQ(info.bundleIdentifier(), "org.orbeldj.OrbelDJ");
    EXPECT_EQ(info.bundleShortIdentifier(), "OrbelDJ");
    EXPECT_EQ(ProductInformation::appVersionNumber(), ORBEL_PROJECT_VERSION);
    // The literals around the macro are joined at compile time, so ORBEL_PROJECT_VERSION must
    // itself be a string literal.
    EXPECT_EQ(ProductInformation::displayVersion(),
              "Ver " ORBEL_PROJECT_VERSION " (" + ProductInformation::buildVersionCode() + ")");
}
