/*
 * Checks that property-list values survive being written and read back, and that stored settings
 * keep working when their file is missing, damaged or hostile. Most settings tests write raw bytes
 * or typed values to a file in a temporary home, then build a UserDefaults on that path, because
 * loading happens in the constructor. A second instance on the same path proves what reached the
 * disk. The helpers in the middle build binary and XML lists by hand, so that malformed input does
 * not depend on the writer under test.
 */
#include "platform/defaults/UserDefaults.h"

#include "platform/files/TestHome.h"
#include "platform/files/TestLocale.h"

#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::UserDefaults;
using platform::Value;

TEST(Value, RoundTripsEveryKindThroughAnXmlPropertyList) {
    Value::Dictionary nested{{"inner", Value(Value::Array{Value(1), Value("two"), Value(false)})}};
    // One value of each kind: 1 << 40 does not fit in 32 bits, the text holds a two-byte UTF-8
    // character and characters that XML must escape, and the data includes the byte values 0 and
    // 255.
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
    // Only the start of the number is matched, so trailing digits would be accepted. 0.5 is exact
    // in binary, which lets the equality check below hold without a tolerance.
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
        // Storing an empty Value removes the key; the reload below must not find even an empty
        // entry.
        d.setObjectForKey(Value(), "removed");
        ASSERT_TRUE(d.synchronize());
    }
    // The first instance is already destroyed, so these answers can only come from the file.
    UserDefaults d(file);
    EXPECT_TRUE(d.boolForKey("BadAppTermination"));
    EXPECT_FALSE(d.boolForKey("viewLockMode"));
    // boolForKey gives false for a stored false and for a missing key alike; only objectForKey
    // shows that the false was really written.
    EXPECT_TRUE(d.objectForKey("viewLockMode"));
    EXPECT_EQ(d.integerForKey("count"), -7);
    EXPECT_FLOAT_EQ(d.floatForKey("level"), 0.25f);
    EXPECT_EQ(d.stringForKey("name"), "text");
    EXPECT_FALSE(d.objectForKey("removed"));
}

TEST(UserDefaults, CorruptFileIsReportedAndReadsAsEmpty) {
    orbel::test::TestHome home;
    const fs::path file = home.path() / "defaults.plist";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before UserDefaults reads it.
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
    // The comma locale is still in force here, so reading is checked too: a locale-dependent parse
    // would stop at the point and give 120.
    EXPECT_DOUBLE_EQ(UserDefaults(file).doubleForKey("bpm"), 120.5);
}

namespace {

// A binary property list of the given objects (object 0 on top), one-byte
// references and two-byte offsets.
std::string binaryPlist(const std::vector<std::string>& objects) {
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const std::string& o : objects) {
        // Taken before the object is appended, so offsets count from the start of the file and
        // include the 8-byte header: object 0 is at 8.
        offsets.push_back(out.size());
        out += o;
    }
    const std::size_t table = out.size();
    // High byte first: offset 300 is written as 0x01 0x2C. Two bytes limit the objects to offsets
    // below 65536.
    for (std::size_t off : offsets)
        out += {static_cast<char>(off >> 8), static_cast<char>(off & 0xFF)};
    auto be64 = [&](std::uint64_t v) {
        for (int i = 7; i >= 0; --i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The trailer is 32 bytes: six zeros, the two sizes, then the object count, the index of the
    // top object and the position of the offset table as 64-bit numbers.
    out += std::string(6, '\0');
    out += '\x02';  // offset size
    out += '\x01';  // reference size
    be64(objects.size());
    be64(0);
    be64(table);
    return out;
}

// The outer dictionary is a level of its own, so `depth` arrays give depth + 1 nested containers.
std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string xml = "<plist version=\"1.0\"><dict><key>k</key>";
    for (int i = 0; i < depth; ++i)
        xml += open;
    for (int i = 0; i < depth; ++i)
        xml += close;
    return xml + "</dict></plist>";
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Damaged or planted files that used to stop the application on every start.
TEST(UserDefaults, UnreadableFileIsSetAsideAndTheDefaultsAreUsed) {
    // The length is passed because the literal holds zero bytes; without it the string would end
    // after its first byte.
    const std::string utf16WithNul("\x63\x00\x61\x00\x00\x00\x62", 7);  // "a", U+0000, "b"
    std::vector<std::string> expanding;
    // Each array names the next object twice, so 27 small objects unfold to 2^26, or 67,108,864,
    // leaves if every reference is expanded.
    for (int level = 0; level < 26; ++level)
        expanding.push_back({'\xA2', static_cast<char>(level + 1), static_cast<char>(level + 1)});
    expanding.push_back("\x50");
    std::string manyValues = "<plist><dict><key>k</key><array>";
    // The <= puts one value more than the bound into the array.
    for (std::size_t i = 0; i <= platform::kPlistMaxValues; ++i)
        manyValues += "<true/>";
    manyValues += "</array></dict></plist>";
    // The bytes are a std::string so that embedded NULs survive; the XML case with a NUL needs the
    // s suffix for the same reason.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary: U+0000 in a string", binaryPlist({"\xD1\x01\x02", "\x51k", utf16WithNul})},
        {"binary: U+0000 in a key", binaryPlist({"\xD1\x01\x02", utf16WithNul, "\x09"})},
        {"binary: one array twice at each of 26 levels", binaryPlist(expanding)},
        {"XML: a NUL byte in a string", "<plist><dict><key>k</key><string>a\0b</string></dict></plist>"s},
        {"XML: 50,000 nested arrays", nested(50000, "<array>", "</array>")},
        {"XML: 201 nested dictionaries", nested(201, "<dict><key>d</key>", "</dict>")},
        {"XML: more values than read", manyValues},
        {"XML: cut short", "<plist><dict><key>viewLockMode</key><tru"},
        {"XML: not a dictionary", "<plist><array><true/></array></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home for each case keeps the set-aside name free of a number.
        orbel::test::TestHome home;
        const fs::path file = home.path() / "defaults.plist";
        std::ofstream(file, std::ios::binary) << c.bytes;
        testing::internal::CaptureStdout();
        UserDefaults d(file);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(d.loadFailed());
        EXPECT_FALSE(d.boolForKey("viewLockMode"));
        // The file is moved away, not copied, and the next check shows its bytes are kept for
        // recovery.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(d.setAsideFile(), home.path() / "defaults.plist.unreadable");
        EXPECT_EQ(readFile(d.setAsideFile()), c.bytes);
        EXPECT_NE(log.find("set aside"), std::string::npos) << log;
        // Setting aside must leave the object usable: a later save creates a good file under the
        // original name.
        d.setBoolForKey(true, "viewLockMode");
        ASSERT_TRUE(d.synchronize());
        EXPECT_TRUE(UserDefaults(file).boolForKey("viewLockMode"));
    }
}

TEST(UserDefaults, ASecondUnreadableFileIsSetAsideBesideTheFirst) {
    orbel::test::TestHome home;
    const fs::path file = home.path() / "defaults.plist";
    for (const char* bytes : {"first", "second"}) {
        std::ofstream(file) << bytes;
        testing::internal::CaptureStdout();
        UserDefaults d(file);
        // The text is not needed, but the capture must end before the next pass starts another.
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(readFile(home.path() / "defaults.plist.unreadable"), "first");
    EXPECT_EQ(readFile(home.path() / "defaults.plist.unreadable-2"), "second");
}

TEST(Value, NestingUpToTheBoundIsRead) {
    // With the outer dictionary, kPlistMaxDepth - 1 arrays reach the bound exactly; one more array
    // passes it.
    EXPECT_TRUE(platform::FromPlist(nested(platform::kPlistMaxDepth - 1, "<array>", "</array>")));
    EXPECT_FALSE(platform::FromPlist(nested(platform::kPlistMaxDepth, "<array>", "</array>")));
    // 15,000 containers side by side never go deeper than two levels, so depth must count open
    // containers, not containers seen.
    std::string wide = "<plist><array>";
    for (int i = 0; i < 5000; ++i)
        wide += "<array/><dict/><array></array>";
    EXPECT_TRUE(platform::FromPlist(wide + "</array></plist>"));
}

// Dates past 2069 and before 1932 no longer wrap round 32 bits (XML lists
// hold four-digit years).
TEST(Value, DatesOfAnyYearRoundTrip) {
    // Seconds count from the start of 2001. The values step just past both ends of a signed 32-bit
    // count, then reach towards year 9999 and back to about year 100.
    for (double seconds : {0.0, -1.0, 2147483648.0, -2147483649.0, 3.2e9, -3.2e9, 2.5e11, -6.0e10}) {
        const Value v(Value::Array{Value(Value::Date{seconds})});
        auto back = platform::FromPlist(platform::ToPlistXml(v));
        ASSERT_TRUE(back) << seconds;
        EXPECT_EQ(*back, v) << seconds << "\n" << platform::ToPlistXml(v);
    }
    EXPECT_NE(platform::ToPlistXml(Value(Value::Date{3.2e9})).find("<date>2102-"), std::string::npos);
}

// A number that is not finite reads as no value, so callers keep their defaults.
TEST(Value, NonFiniteRealsReadAsNoValue) {
    auto v = platform::FromPlist(
        "<plist><dict><key>bpm</key><real>nan</real><key>gain</key><real>-inf</real><key>big</key>"
        "<real>1e999</real><key>ok</key><real>2.5</real><key>list</key><array><real>inf</real><real>1</real>"
        "</array></dict></plist>");
    ASSERT_TRUE(v);
    // In a dictionary the key of a non-finite number disappears, but in an array an empty Value
    // holds its place, so later elements keep their index. 1e999 overflows a double and is dropped
    // like a written infinity.
    EXPECT_EQ(*v, Value(Value::Dictionary{{"ok", Value(2.5)}, {"list", Value(Value::Array{Value(), Value(1.0)})}}));
}
