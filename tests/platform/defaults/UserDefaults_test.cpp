#include "platform/defaults/UserDefaults.h"

#include "platform/files/TestHome.h"
#include "platform/files/TestLocale.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::UserDefaults;
using platform::Value;

TEST(Value, RoundTripsEveryKindThroughAnXmlPropertyList) {
    Value::Dictionary nested{{"inner", Value(Value::Array{Value(1), Value("two"), Value(false)})}};
    const Value v(Value::Dictionary{
        {"bool", Value(true)},
        {"negative", Value(-42)},
        {"big", Value(static_cast<long long>(1) << 40)},
        {"real", Value(0.5)},
        {"text", Value("Caf\xC3\xA9 & <bar>")},
        {"data", Value(Value::Data{0, 1, 255})},
        {"date", Value(Value::Date{600000000})},
        {"nested", Value(nested)},
    });
    const std::string xml = platform::ToPlistXml(v);
    EXPECT_NE(xml.find("<real>0.5"), std::string::npos) << xml;
    auto back = platform::FromPlist(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v) << xml;
}

TEST(Value, NotAPropertyListGivesNoValue) {
    EXPECT_FALSE(platform::FromPlist(""));
    EXPECT_FALSE(platform::FromPlist("<plist><dict><key>a</key>"));
    EXPECT_FALSE(platform::FromPlist("\x01\x02 garbage"));
}

TEST(UserDefaults, TypedValuesSurviveSynchronizeAndReload) {
    orbel::test::TestHome home;
    const fs::path file = home.path() / "config" / "defaults.plist";
    {
        UserDefaults d(file);
        EXPECT_FALSE(d.loadFailed());
        EXPECT_FALSE(d.boolForKey("BadAppTermination"));
        EXPECT_EQ(d.integerForKey("missing"), 0);
        EXPECT_FALSE(d.stringForKey("missing"));
        d.setBoolForKey(true, "BadAppTermination");
        d.setBoolForKey(false, "viewLockMode");
        d.setIntegerForKey(-7, "count");
        d.setFloatForKey(0.25f, "level");
        d.setObjectForKey(Value("text"), "name");
        d.setObjectForKey(Value("gone"), "removed");
        d.setObjectForKey(Value(), "removed");
        ASSERT_TRUE(d.synchronize());
    }
    UserDefaults d(file);
    EXPECT_TRUE(d.boolForKey("BadAppTermination"));
    EXPECT_FALSE(d.boolForKey("viewLockMode"));
    EXPECT_TRUE(d.objectForKey("viewLockMode"));
    EXPECT_EQ(d.integerForKey("count"), -7);
    EXPECT_FLOAT_EQ(d.floatForKey("level"), 0.25f);
    EXPECT_EQ(d.stringForKey("name"), "text");
    EXPECT_FALSE(d.objectForKey("removed"));
}

TEST(UserDefaults, CorruptFileIsReportedAndReadsAsEmpty) {
    orbel::test::TestHome home;
    const fs::path file = home.path() / "defaults.plist";
    std::ofstream(file) << "<plist><dict><key>viewLockMode</key><tru";
    UserDefaults d(file);
    EXPECT_TRUE(d.loadFailed());
    EXPECT_FALSE(d.boolForKey("viewLockMode"));
}

TEST(UserDefaults, RealsAreWrittenWithAPointUnderACommaLocale) {
    orbel::test::TestHome home;
    orbel::test::CommaDecimalLocale comma(home.path());
    if (!comma.available())
        GTEST_SKIP() << comma.skipReason();
    const fs::path file = home.path() / "defaults.plist";
    UserDefaults d(file);
    d.setDoubleForKey(120.5, "bpm");
    ASSERT_TRUE(d.synchronize());
    std::ifstream in(file);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("120.5"), std::string::npos) << xml;
    EXPECT_DOUBLE_EQ(UserDefaults(file).doubleForKey("bpm"), 120.5);
}
