/*
 * Feeds file names and raw bytes to CheckLeafName and IsValidUtf8. The first gives one
 * LeafNameError for a name, with None for an acceptable one; the second judges the encoding alone.
 */
#include "platform/files/Names.h"

#include <gtest/gtest.h>

using platform::files::CheckLeafName;
using platform::files::IsValidUtf8;
using platform::files::LeafNameError;

TEST(CheckLeafName, AcceptsOrdinaryNamesAndRefusesUnsafeOnes) {
    struct Case {
        std::string name;
        LeafNameError expected;
    };
    // C2 85 is well-formed UTF-8 for the control character U+0085, C0 AF is a slash in a forbidden
    // two-byte form, and ED A0 80 stands for the surrogate U+D800. The name with a zero byte needs
    // its length of 3, or it would end after the a.
    const Case cases[] = {
        {"Rec 1.m4a", LeafNameError::None},
        {"Drums & Bass <live>", LeafNameError::None},
        {"Caf\xC3\xA9 del Mar", LeafNameError::None},
        {"a.b.", LeafNameError::None},
        {"", LeafNameError::Empty},
        {std::string(256, 'a'), LeafNameError::TooLong},
        {".", LeafNameError::DotName},
        {"..", LeafNameError::DotName},
        {".hidden", LeafNameError::DotName},
        {"a/b", LeafNameError::Separator},
        {"a\\b", LeafNameError::Separator},
        {std::string("a\0b", 3), LeafNameError::ControlCharacter},
        {"tab\there", LeafNameError::ControlCharacter},
        {"line\n", LeafNameError::ControlCharacter},
        {"del\x7F", LeafNameError::ControlCharacter},
        {"c1\xC2\x85", LeafNameError::ControlCharacter},
        {"bad\xC3", LeafNameError::InvalidUtf8},
        {"overlong\xC0\xAF", LeafNameError::InvalidUtf8},
        {"surrogate\xED\xA0\x80", LeafNameError::InvalidUtf8},
        {"latin1 \xE9t\xE9", LeafNameError::InvalidUtf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckLeafName(c.name), c.expected) << "name: " << c.name;
    // 255 is the longest length accepted; the table above refuses 256.
    EXPECT_EQ(CheckLeafName(std::string(255, 'a')), LeafNameError::None);
}

TEST(IsValidUtf8, BoundariesOfTheEncoding) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));   // U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));          // cut short
    EXPECT_FALSE(IsValidUtf8("\x80"));              // lone continuation byte
    // One string mixes lengths: three bytes for U+20AC, one for the space and four for U+1F3A7.
    EXPECT_TRUE(IsValidUtf8("\xE2\x82\xAC \xF0\x9F\x8E\xA7"));
}
