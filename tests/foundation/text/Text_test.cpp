/*
 * Specifies the Text string class and the number parser ParseDoubleC: chained appending and
 * formatting, copying into caller buffers, splitting into lines, items and words, four-byte
 * signatures, and number reading. Positions count from zero, and out-of-range ones give empty text
 * instead of failing. A Text may hold zero bytes; some operations use its full length while others
 * stop at the first zero, and the tests fix which does what.
 */
#include "foundation/text/Text.h"
#include "foundation/text/CNumbers.h"

#include <cmath>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>

using CXText::Text;

TEST(Text, NumbersAndModifiersChain) {
    Text t;
    // Set replaces the content and the Add calls append to it, each returning the object for the
    // next. The casts and suffixes select the overload.
    t.Set(static_cast<short>(-3)).AddChar(' ').AddLong(1234567890123L).Comma().AddFloat(0.5f, "%.2f");
    EXPECT_EQ(t, "-3 1234567890123,0.50");
    EXPECT_EQ(Text().Set(120.0f), "120.000000");
    // A literal 0 is also a valid null pointer, so this shows that the number overload is taken
    // and prints a digit.
    EXPECT_EQ(Text().Set(0), "0");
    EXPECT_EQ(Text().Set(7), "7");
    EXPECT_EQ(Text().Set(2.5), "2.500000");
    // The two null cases differ: a null C string clears the text, while a null Text pointer leaves
    // it as it was.
    EXPECT_EQ(Text("x").Set(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(Text("x").Set(static_cast<const Text*>(nullptr)), "x");
    EXPECT_EQ(Text("x").Add(static_cast<const char*>(nullptr)).AddFmt("%s", static_cast<const char*>(nullptr)), "x");
    EXPECT_EQ(Text("a").AddFmt("[%s]", Text("b")).AddFmtShort("%03d", 7).AddFmtLong("%ld", -1L), "a[b]007-1");
    EXPECT_EQ(Text("abcabc").StripChars('b'), "acac");
    EXPECT_EQ(Text("abc").Truncate(-1), "abc");
    EXPECT_EQ(Text("abc").Truncate(1), "a");
    EXPECT_EQ(Text().FillChar('-', 3).AddCRLF(), "---\r\n");
    const unsigned char bytes[] = {10, 255};
    EXPECT_EQ(Text("junk").BinaryToHex(bytes, 2), "0AFF");
    // The length is given first, so the zero byte in the middle is kept as content.
    EXPECT_EQ(Text().SetRaw(3, "a\0b"), std::string("a\0b", 3));
}

TEST(Text, LongFormattingResultsStayWholeWithoutOverflow) {
    EXPECT_EQ(Text().Set(3.0e38f).Length(), 46);  // 39 digits, the point, six decimals
    const std::string big(1000, 'x');
    // The result is 1002 characters long and has to arrive whole, so formatted output cannot be
    // limited to a small fixed buffer.
    EXPECT_EQ(Text().AddFmt("<%s>", big.c_str()), "<" + big + ">");
    EXPECT_EQ(Text().SetStdFormat("%s%s", big.c_str(), big.c_str()).Length(), 2000);
    EXPECT_EQ(Text().AddFmtFloat("%400.1f", 1.0f).Length(), 400);
    EXPECT_EQ(Text().SetStdFormat("%04d%02d%02d", 2026, 3, 9), "20260309");
}

// The caller's buffer holds n + 1 bytes: n of the text and a zero byte.
TEST(Text, ToStringWritesNBytesAndAZero) {
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    Text("abcde").ToString(buf, 3);
    EXPECT_STREQ(buf, "abc");
    // With n 3 the bytes 0 to 3 are written, the zero included, and byte 4 keeps its marker.
    EXPECT_EQ(buf[4], '#');
    std::memset(buf, '#', sizeof buf);
    Text("ab").ToString(buf, 3);
    EXPECT_STREQ(buf, "ab");
    // A shorter text is not padded: its zero goes to byte 2 and byte 3 stays as it was.
    EXPECT_EQ(buf[3], '#');
    // The zero byte comes on top of n, so a caller passes the buffer size minus one.
    Text("abcdefghijk").ToString(buf, sizeof buf - 1);
    EXPECT_STREQ(buf, "abcdefg");
    std::memset(buf, '#', sizeof buf);
    Text("abc").ToString(buf, -1);
    EXPECT_EQ(buf[0], '#') << "a negative n writes nothing";
    // An n of 0 needs room for 256 characters and the zero byte.
    char big[257];
    std::memset(big, '#', sizeof big);
    Text(std::string(300, 'z')).ToString(big, 0);
    EXPECT_EQ(std::strlen(big), 256u) << "n 0 stands for 256";
}

TEST(Text, Lines) {
    EXPECT_EQ(Text("").LinesCount(), 0);
    // A line end closes its line and does not open another, so a final one adds nothing to the
    // count.
    EXPECT_EQ(Text("a\n").LinesCount(), 1);
    EXPECT_EQ(Text("\n\n").LinesCount(), 2);
    // CR LF is one end, but LF CR is two. The lines are "a", "b", an empty one and "c".
    EXPECT_EQ(Text("a\r\nb\n\rc").LinesCount(), 4);  // LF then CR are two ends
    EXPECT_EQ(Text("one\r\ntwo").Line(1), "two");
    EXPECT_EQ(Text("one\ntwo").Line(5), "");
    EXPECT_EQ(Text("one\ntwo").Line(0), "one");
    // The arguments are the first line and a count. Line ends between the chosen lines are kept as
    // they were, and the one after the last is dropped.
    EXPECT_EQ(Text("l0\nl1\r\nl2\nl3").Lines(1, 2), "l1\r\nl2");
    EXPECT_EQ(Text("l0\nl1").Lines(1, 0), "");
    EXPECT_EQ(Text("l0\nl1").Lines(3, 1), "");
    EXPECT_EQ(Text(std::string("a\0\nb", 4)).LinesCount(), 1) << "stops at the first zero byte";
}

TEST(Text, ItemsAndWords) {
    // Unlike a line end, a separator always has an item on both sides, so two commas make three
    // empty items, yet an empty text has none.
    EXPECT_EQ(Text(",,").ItemsCount(','), 3);
    EXPECT_EQ(Text(",,").Item(1, ','), "");
    EXPECT_EQ(Text("").ItemsCount(','), 0);
    EXPECT_EQ(Text("a,,b").Items(0, 2, ','), "a,,b");
    EXPECT_EQ(Text("a,b,c").Item(2, ','), "c");
    EXPECT_EQ(Text("a,b,c").Item(3, ','), "");
    // A count past the end is cut to what is there.
    EXPECT_EQ(Text("a,b,c").Items(1, 5, ','), "b,c");
    // The split is at the space although a comma is passed: "a,b" is word 0 and "c" is word 1.
    EXPECT_EQ(Text("a,b c").Word(1, ','), "c");
    // The double space holds an empty word between its two spaces, which counts.
    EXPECT_EQ(Text("one two  three").WordsCount(), 4);
    EXPECT_EQ(Text("one two three").Words(1, 2), "two three");
}

TEST(Text, FindSimilarItemComparesAsciiCaseInsensitivelyFromTheEnd) {
    long index = -1;
    EXPECT_TRUE(Text("drums").FindSimilarItem("kick,Drums,snare", index));
    EXPECT_EQ(index, 1);
    // Spaces are not trimmed, so " kick" is no match and the search goes on to item 0.
    EXPECT_TRUE(Text("kick").FindSimilarItem("kick, kick", index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(Text("a").FindSimilarItem("A,b,a", index));
    EXPECT_EQ(index, 2) << "the last match wins";
    EXPECT_FALSE(Text("kic").FindSimilarItem("kick", index));
    // A miss also leaves the index at 0, the same as a match on the first item, so the return
    // value must be checked before the index is used.
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(Text("x").FindSimilarItem(static_cast<const char*>(nullptr), index));
}

TEST(Text, Signatures) {
    // The first character takes the highest byte and absent ones count as zero: "ab" gives
    // 0x61620000. Longer text is cut to four characters, so "WAVEfmt" reads as "WAVE".
    EXPECT_EQ(Text("ab").GetAsSignature(), (unsigned long)('a') << 24 | (unsigned long)('b') << 16);
    EXPECT_EQ(Text("").GetAsSignature(), 0ul);
    EXPECT_EQ(Text("WAVEfmt").ToSignature(), 0x57415645ul);
    Text zero;
    zero.SetAsSignature(0);
    // A signature is four bytes long whatever its value, so zero becomes four zero bytes and not
    // an empty text.
    EXPECT_EQ(zero.Length(), 4);
    EXPECT_EQ(zero.GetAsSignature(), 0ul);
    EXPECT_EQ(Text("x").AddAsSignature(0x52494646ul), "xRIFF");
    EXPECT_EQ(Text().FromSignature(0x41424344ul), "ABCD");
}

TEST(Text, CuttingAndComparing) {
    const Text t("abcde");
    EXPECT_EQ(t.Right(10), "abcde");
    EXPECT_EQ(t.Right(2), "de");
    EXPECT_EQ(t.Right(-1), "abcde");
    EXPECT_EQ(t.Middle(2, 100), "cde");
    // A negative start is moved to 0 without shortening the length, so two characters still come
    // back. A negative length means up to the end.
    EXPECT_EQ(t.Middle(-3, 2), "ab");
    EXPECT_EQ(t.Middle(1, -1), "bcde");
    EXPECT_EQ(t.Middle(5, 1), "");
    EXPECT_EQ(t.Left(-1), "abcde");
    EXPECT_EQ(t.Left(2), "ab");
    EXPECT_EQ(t.LastChar(), 'e');
    EXPECT_EQ(Text().LastChar(), 0);
    EXPECT_EQ(Text().StripLast(), "");
    EXPECT_TRUE(t.IsEqual(Text("abcde")));
    // Two Text objects are compared over their full length, zero bytes included. Against a C
    // string the comparison ends at the first zero, so "ab", a zero and "c" equals "ab".
    EXPECT_FALSE(Text(std::string("ab\0", 3)).IsEqual(Text("ab")));
    EXPECT_TRUE(Text(std::string("ab\0c", 4)).IsEqual("ab"));
    EXPECT_FALSE(t.IsEqual(static_cast<const char*>(nullptr)));
    Text s("a.b.c");
    s.Substitute('.', '/');
    EXPECT_EQ(s, "a/b/c");
}

TEST(Text, NumberReading) {
    EXPECT_EQ(Text("  -12abc").ToLong(), -12);
    EXPECT_EQ(Text("abc").ToLong(), 0);
    // Reading is decimal only: it takes the 0 and stops at the x.
    EXPECT_EQ(Text("0x10").ToLong(), 0);
    // The value is narrowed like a cast and does not saturate: with a 16-bit short, 70000 becomes
    // 4464.
    EXPECT_EQ(Text("70000").ToShort(), static_cast<short>(70000));
    EXPECT_EQ(Text("99999999999999999999999").ToLong(), LONG_MAX) << "saturates";
}

// Stored numbers take the decimal syntax alone: sign, digits, point, exponent.
// Whatever else reads as text without a leading number does, and no reading
// is ever non-finite.
TEST(Text, ToFloatReadsTheDecimalSyntaxAlone) {
    struct Case {
        const char* text;
        float value;
    };
    // An exponent without digits is dropped, so "3e+" reads as 3. Values too large for a float
    // give 0 and not infinity, even 1e300, which a double could hold. A comma ends the number, so
    // "1,5" is 1.
    const Case cases[] = {
        {"1e3", 1000.0f},    {"2.5x", 2.5f},         {" \t\n-12.5", -12.5f}, {"+7", 7.0f},        {".5", 0.5f},
        {"5.", 5.0f},        {"-.25e1", -2.5f},      {"1E-2", 0.01f},        {"3e", 3.0f},        {"3e+", 3.0f},
        {"3e+x", 3.0f},      {"120.000000", 120.0f}, {"0x10", 0.0f},         {"0X1p4", 0.0f},     {"nan", 0.0f},
        {"NAN(1)", 0.0f},    {"-nan", 0.0f},         {"inf", 0.0f},          {"-Infinity", 0.0f}, {"1e999", 0.0f},
        {"-1e999", 0.0f},    {"1e300", 0.0f},        {"1e-999", 0.0f},       {"", 0.0f},          {".", 0.0f},
        {"-", 0.0f},         {"+-1", 0.0f},          {"e5", 0.0f},           {"--1", 0.0f},       {"1,5", 1.0f},
        {"3.4e38", 3.4e38f}, {"-0", -0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const float v = Text(c.text).ToFloat();
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(v, c.value);
    }
    // The literal is split because "\034" would be read as a single octal escape. The five bytes
    // are 1, 2, a zero, 3 and 4.
    EXPECT_EQ(Text(std::string("12\0"
                               "34",
                               5))
                  .ToFloat(),
              12.0f)
        << "stops at the first zero byte";
}

TEST(CNumbers, ParseDoubleCKeepsTheDoubleRangeAndStaysFinite) {
    // Here 1e300 keeps its value, while ToFloat above turns it into 0; the range checked is that
    // of a double.
    EXPECT_EQ(CXText::ParseDoubleC("1e300"), 1e300);
    EXPECT_EQ(CXText::ParseDoubleC("0.1"), 0.1);
    EXPECT_EQ(CXText::ParseDoubleC("1e999"), 0.0);
    EXPECT_EQ(CXText::ParseDoubleC("inf"), 0.0);
    EXPECT_EQ(CXText::ParseDoubleC("0x1A"), 0.0);
    EXPECT_EQ(CXText::ParseDoubleC(nullptr), 0.0);
}
