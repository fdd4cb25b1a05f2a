/*
 * Covers four small helpers: read-only mapping of whole files, hex and Base64 encoding, emptiness
 * checks on optional strings, and vector lookups that report a miss by value. What they share is
 * how failure is shown: a null pointer, an empty result or kNotFound. Only the mapping test
 * touches the disk, inside a TestHome.
 */
#include "foundation/paths/Extensions.h"
#include "foundation/paths/NXMemoryMappedFile.h"

#include "platform/files/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace EncodeExtension;
using namespace safeObjectAtIndex;

TEST(NXMemoryMappedFile, MapsWholeFilesAndRefusesEmptyOrMissingOnes) {
    orbel::test::TestHome home;
    const auto file = home.path() / "w.w";
    // The explicit length is needed because the first byte is zero. The stream is a temporary, so
    // it is flushed and closed at the end of this statement, before the file is mapped.
    std::ofstream(file, std::ios::binary) << std::string("\x00\x01\xFF", 3);
    auto mapped = NXMemoryMappedFile::mappedFileWithPath(file.string());
    ASSERT_TRUE(mapped);
    ASSERT_EQ(mapped->length(), 3u);
    EXPECT_EQ(mapped->data()[2], 0xFF);

    std::ofstream(home.path() / "empty");
    EXPECT_FALSE(NXMemoryMappedFile::mappedFileWithPath((home.path() / "empty").string()));
    EXPECT_FALSE(NXMemoryMappedFile::mappedFileWithPath((home.path() / "missing").string()));
    EXPECT_FALSE(NXMemoryMappedFile::mappedFileWithPath(home.path().string()));
    // Both outputs start with junk so that the checks below prove they are reset on failure; the
    // pointer is never read through.
    const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(1);
    std::uint32_t length = 9;
    EXPECT_EQ(NXMemoryMappedFile::mapFilePathReturnDataReturnLen((home.path() / "missing").c_str(), &data, &length),
              ENOENT);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(EncodeExtension, HexBase64AndEmptiness) {
    const std::uint8_t bytes[] = {10, 255};
    EXPECT_EQ(encodeHexData(bytes), "0AFF");
    EXPECT_EQ(encodeHexString("Az"), "417A");
    struct Case {
        const char* in;
        const char* out;
    };
    // One byte over a multiple of three gives two padding signs, two bytes give one. The bytes FF
    // FE split into the six-bit values 63, 63 and 56, hence "//4=", which also shows that the
    // alphabet uses the slash.
    for (const Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                         Case{"foobar", "Zm9vYmFy"}, Case{"\xFF\xFE", "//4="}})
        EXPECT_EQ(encodeString(c.in), c.out) << c.in;

    EXPECT_FALSE(isNotEmpty(std::nullopt));
    EXPECT_FALSE(isNotEmpty(std::string()));
    // A lone space counts as content; nothing is trimmed.
    EXPECT_TRUE(isNotEmpty(std::string(" ")));
    EXPECT_TRUE(isNullOrEmpty(std::nullopt));
    EXPECT_EQ(stringForPlatformNibName("Settings"), "iPod_Settings");
    EXPECT_EQ(lastItemWithSeparator("a.b.c", "."), "c");
    EXPECT_EQ(lastItemWithSeparator("abc", "."), "abc");
}

TEST(safeObjectAtIndex, BoundsAndIdentity) {
    const std::vector<int> empty;
    // The qualified name is required: after the using directive the bare name could mean either
    // the namespace or the function in it.
    EXPECT_EQ(safeObjectAtIndex::safeObjectAtIndex(empty, 0), nullptr);
    const std::vector<int> v{5, 6};
    ASSERT_NE(safeObjectAtIndex::safeObjectAtIndex(v, 1), nullptr);
    EXPECT_EQ(*safeObjectAtIndex::safeObjectAtIndex(v, 1), 6);
    // An index equal to the size is already out of bounds.
    EXPECT_EQ(safeObjectAtIndex::safeObjectAtIndex(v, 2), nullptr);
    EXPECT_EQ(safeIndexOfObject(v, std::optional<int>(6)), 1u);
    EXPECT_EQ(safeIndexOfObject(v, std::optional<int>()), kNotFound);

    auto a = std::make_shared<std::string>("x");
    // Same text in a different object, so a search by value would find it and a search by address
    // must not.
    auto equal = std::make_shared<std::string>("x");
    const std::vector<std::shared_ptr<std::string>> objects{a};
    EXPECT_EQ(safeIndexOfObjectByMatchingAddress(objects, a.get()), 0u);
    EXPECT_EQ(safeIndexOfObjectByMatchingAddress(objects, equal.get()), kNotFound);
    EXPECT_EQ(safeIndexOfObjectByMatchingAddress<std::string>(objects, nullptr), kNotFound);
}
