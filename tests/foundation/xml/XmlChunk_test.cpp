#include "foundation/xml/XmlChunk.h"

#include <gtest/gtest.h>

using namespace XmlDecoderExtension;
using CXText::XmlChunk;

TEST(XmlChunk, LookupFindsTopLevelElementsOnly) {
    struct Case {
        const char* xml;
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"<o><a>in</a></o><a>top</a>", "a", "top"},       // nested in another name: not found
        {"<a>first</a><a>second</a>", "a", "first"},
        {"<a>x<a>y</a>z</a>", "a", "x<a>y</a>z"},         // depth counting
        {"<A>upper</A><a>lower</a>", "a", "lower"},
        {"<ab>long</ab><a>short</a>", "a", "short"},
        {"<a/>", "a", ""},
        {"<a />", "a", ""},
        {"<a href=\"x\">attr</a>", "a", "attr"},
        {"<?xml version=\"1.0\"?><!-- c --><a>v</a>", "a", "v"},
        {"<!-- <a>commented</a> --><a>v</a>", "a", "commented"},
        {"<a>cut short", "a", ""},
        {"<o><a>in</a>", "a", ""},                        // passing over an unclosed element fails
        {"<a>v</a/></a>", "a", "v</a/>"},                 // "</a/>" is no tag
        {"", "a", ""},
        {"<", "a", ""},
        {"<a", "a", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chunkByXmlChunk(c.xml, c.name), c.content) << c.xml;
}

TEST(XmlChunk, IndexPassesOverElementsOfAnyName) {
    const std::string xml = "<x>0</x><a>1</a><y/><a>2</a>";
    XmlChunk range(xml);
    XmlChunk name("a");
    XmlChunk content, tag;
    name.index = 1;
    ASSERT_EQ(range.get_name_index(&name, &content, &tag), 1);
    EXPECT_EQ(content.view(), "1");
    EXPECT_EQ(tag.view(), "a");
    name.index = 2;
    ASSERT_EQ(range.get_name_index(&name, &content, nullptr), 1);
    EXPECT_EQ(content.view(), "2");
    name.index = 4;
    EXPECT_EQ(range.get_name_index(&name, &content, nullptr), 0);
    EXPECT_EQ(content.begin, range.begin);
    EXPECT_EQ(content.size(), 0u);
    // Any name: the element after the first two.
    XmlChunk any;
    any.index = 2;
    ASSERT_EQ(range.get_name_index(&any, nullptr, &tag), 1);
    EXPECT_EQ(tag.view(), "y");

    const std::string attrs = "<a k=\"v\">x</a>";
    ASSERT_EQ(XmlChunk(attrs).get_name_index(nullptr, &content, &tag), 1);
    EXPECT_EQ(tag.view(), "a k=\"v\"");
    EXPECT_EQ(content.view(), "x");
}

TEST(XmlChunk, PureText) {
    struct Case {
        const char* content;
        const char* pure;
    };
    const Case cases[] = {
        {" \r\n\t value", "value"},
        {"a\r\n  b", "a b"},
        {"a\nb", "a\nb"},
        {"a\t", "a\t"},
        {"a   ", "a"},
        {"a &amp; <b>c</b>", "a &amp; <b>c</b>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string xml = std::string("<v>") + c.content + "</v>";
        EXPECT_EQ(stringByXmlChunk(xml, "v"), c.pure) << c.content;
    }
}

TEST(XmlChunk, NumberAndBoolReaders) {
    const std::string xml = "<t>true</t><e></e><one>1</one><two>2</two><i>3.9</i><j>12abc</j><f>1e3</f><neg> -4</neg>";
    EXPECT_FALSE(boolByXmlChunk(xml, "t"));
    EXPECT_FALSE(boolByXmlChunk(xml, "e"));
    EXPECT_FALSE(boolByXmlChunk(xml, "missing"));
    EXPECT_TRUE(boolByXmlChunk(xml, "one"));
    EXPECT_TRUE(boolByXmlChunk(xml, "two"));
    EXPECT_EQ(integerByXmlChunk(xml, "i"), 3);
    EXPECT_EQ(integerByXmlChunk(xml, "j"), 12);
    EXPECT_EQ(integerByXmlChunk(xml, "neg"), -4);
    EXPECT_EQ(integerByXmlChunk(xml, "missing"), 0);
    EXPECT_FLOAT_EQ(floatByXmlChunk(xml, "f"), 1000.0f);
    EXPECT_FLOAT_EQ(numberByXmlChunk(xml, "i"), 3.9f);
    EXPECT_EQ(stringByXmlChunk(xml, "missing"), "");
}

TEST(XmlChunk, EnumerationGivesEachNamedElementOnceInOrder) {
    EXPECT_EQ(chunksByXmlChunk("<m>1</m><m>2</m><m>3</m>", "m"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(chunksByXmlChunk("<x>1</x>", "m").empty());
    EXPECT_EQ(chunksByXmlChunk("<x/><m>1</m><y>n</y><z/><m>2</m><w/>", "m"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(chunksByXmlChunk("<m><m>in</m></m><m>b</m>", "m"), (std::vector<std::string>{"<m>in</m>", "b"}));
}

TEST(XmlChunk, NonAsciiTextIsScannedByBytes) {
    const std::string xml = "<title>Caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me</title><last>found</last>";
    EXPECT_EQ(stringByXmlChunk(xml, "title"), "Caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me");
    EXPECT_EQ(stringByXmlChunk(xml, "last"), "found");
    // Bytes that are not UTF-8 do not come out as a string.
    EXPECT_EQ(stringByXmlChunk("<t>caf\xE9</t>", "t"), "");
    EXPECT_EQ(XmlChunk("<t>caf\xE9</t>").chunkOf("t").toPureText(), "caf\xE9");
}

TEST(XmlChunkEnumerator, EndsAtTheSixteenBitLimit) {
    CXText::XmlChunkEnumerator e("<m>1</m>");
    e.start("m");
    e.name.index = 0xFFFF;
    EXPECT_EQ(e.next(nullptr, nullptr), 0);
    e.start("m");
    EXPECT_EQ(e.next(nullptr, nullptr), 1);
    EXPECT_EQ(e.next(nullptr, nullptr), 0);
}

TEST(XmlChunk, RangeOverATextAndCopies) {
    CXText::Text text("<a>1</a>");
    XmlChunk c;
    EXPECT_EQ(c.size(), 0u);
    EXPECT_EQ(c.chunkNSString(), "");
    c.get(text);
    XmlChunk d;
    d.copy(c);
    EXPECT_EQ(d.chunkOf("a").pureNSString(), "1");
    EXPECT_EQ(d.chunkOf("b").begin, d.begin);
}
