/*
 * Covers the functions that append XML elements to a string, along with the two readers that must
 * understand the result. String content is copied as it stands, which lets a finished string serve
 * as the content of the next element: documents are built from the inside out. Free text therefore
 * has to pass through escapeXmlText() before it is added.
 */
#include "foundation/xml/XmlArchiver.h"

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlChunk.h"

#include <gtest/gtest.h>

using namespace CXXmlArchiver;

TEST(CXXmlArchiver, WritesElementsUnchanged) {
    std::string xml = empty();
    addXmlChunkWithString(xml, "name", {});
    addXmlChunkWithInteger(xml, "n", -3);
    addXmlChunkWithFloat(xml, "f", 0.5f);
    addXmlChunkWithFloat(xml, "bpm", 120.0f);
    // The ampersand stays as it is: the writer can't tell text from markup, and escaping here
    // would spoil nested elements such as inner below.
    addXmlChunkWithString(xml, "raw", "a&b");
    EXPECT_EQ(xml, "<name></name><n>-3</n><f>0.500000</f><bpm>120.000000</bpm><raw>a&b</raw>");

    std::string inner;
    addXmlChunkWithInteger(inner, "count", 2);
    std::string outer;
    addXmlChunkWithString(outer, "beats", inner);
    EXPECT_EQ(outer, "<beats><count>2</count></beats>");
}

// The beat file as the song analysis writes it.
TEST(CXXmlArchiver, BeatFileExampleByteForByte) {
    const int beats[] = {1000, 23000, 45000};
    std::string list;
    // The last number gets its space too, and that trailing space is part of the expected file.
    for (int b : beats)
        list += std::to_string(b) + " ";
    std::string beatsXml;
    addXmlChunkWithInteger(beatsXml, "count", 3);
    addXmlChunkWithString(beatsXml, "list", list);
    std::string body;
    addXmlChunkWithInteger(body, "version", 4);
    addXmlChunkWithFloat(body, "BPM", 120.5f);
    addXmlChunkWithString(body, "beats", beatsXml);
    std::string file;
    addXmlChunkWithString(file, "preanalysis", body);
    EXPECT_EQ(file,
              "<preanalysis><version>4</version><BPM>120.500000</BPM><beats><count>3</count>"
              "<list>1000 23000 45000 </list></beats></preanalysis>");

    using namespace XmlDecoderExtension;
    // Read one level at a time, because a lookup sees only the top level of the text it is given:
    // count can be found in beats, not in preanalysis.
    const std::string pre = chunkByXmlChunk(file, "preanalysis");
    EXPECT_EQ(integerByXmlChunk(pre, "version"), 4);
    EXPECT_FLOAT_EQ(floatByXmlChunk(pre, "BPM"), 120.5f);
    const std::string b = chunkByXmlChunk(pre, "beats");
    EXPECT_EQ(integerByXmlChunk(b, "count"), 3);
    EXPECT_EQ(chunkByXmlChunk(b, "list"), "1000 23000 45000 ");
}

TEST(CXXmlArchiver, EscapedFreeTextComesBackWholeThroughTheTreeReader) {
    // Standard XML parsing turns a literal CR LF into LF, so the name with line breaks survives
    // only if its carriage return is written another way. "&amp; already" must be escaped again,
    // to "&amp;amp; already", so that one decoding restores it.
    const std::string names[] = {
        "Drum & Bass",       "<b>bold</b>",   "a > b", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA7",
        "two\r\nlines\ttab", "&amp; already",
    };
    for (const auto& name : names) {
        std::string record;
        addXmlChunkWithString(record, "title", escapeXmlText(name));
        std::string xml;
        addXmlChunkWithString(xml, "sample", record);
        NXXmlParseError error;
        auto root = NXXmlNode::parseText(xml, &error);
        EXPECT_FALSE(error.failed) << error.message;
        ASSERT_EQ(root->childs().size(), 1u);
        EXPECT_EQ(root->childs()[0]->namedText("title"), name) << xml;
    }
}

TEST(CXXmlArchiver, EscapingReplacesWhatXmlCannotCarry) {
    EXPECT_EQ(escapeXmlText("a&<>b"), "a&amp;&lt;&gt;b");
    // The length is given because the text holds a zero byte, where a C string would end. Both
    // control characters become U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(escapeXmlText(std::string("x\0y\x01z", 5)), "x\xEF\xBF\xBDy\xEF\xBF\xBDz");
    // C3 announces a two-byte character that "(" cannot complete, so C3 alone is replaced and "("
    // is kept.
    EXPECT_EQ(escapeXmlText("bad\xC3(\xFF"), "bad\xEF\xBF\xBD(\xEF\xBF\xBD");
    // Well-formed UTF-8 for U+FFFF, which XML does not allow as a character.
    EXPECT_EQ(escapeXmlText("\xEF\xBF\xBF"), "\xEF\xBF\xBD");
    // Whatever the bytes, the record stays readable.
    std::string xml;
    // A control character, an overlong UTF-8 pair, an ampersand and DEL, five bytes in all.
    addXmlChunkWithString(xml, "t", escapeXmlText(std::string("\x02\xC0\xAF&\x7F", 5)));
    NXXmlParseError error;
    NXXmlNode::parseText(xml, &error);
    EXPECT_FALSE(error.failed) << error.message;
}
