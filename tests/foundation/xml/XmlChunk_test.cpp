#include "foundation/xml/XmlChunk.h"

#include <algorithm>
#include <chrono>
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
        {"<o><a>in</a></o><a>top</a>", "a", "top"},  // nested in another name: not found
        {"<a>first</a><a>second</a>", "a", "first"},
        {"<a>x<a>y</a>z</a>", "a", "x<a>y</a>z"},  // depth counting
        {"<A>upper</A><a>lower</a>", "a", "lower"},
        {"<ab>long</ab><a>short</a>", "a", "short"},
        {"<a/>", "a", ""},
        {"<a />", "a", ""},
        {"<a href=\"x\">attr</a>", "a", "attr"},
        {"<?xml version=\"1.0\"?><!-- c --><a>v</a>", "a", "v"},
        {"<!-- <a>commented</a> --><a>v</a>", "a", "commented"},
        {"<a>cut short", "a", ""},
        {"<o><a>in</a>", "a", ""},         // passing over an unclosed element fails
        {"<a>v</a/></a>", "a", "v</a/>"},  // "</a/>" is no tag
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

TEST(XmlChunkEnumerator, GoesOnPastSixteenBitsOfElements) {
    std::string xml;
    constexpr int kCount = 70000;
    for (int i = 0; i < kCount; ++i)
        xml += "<x/><m>" + std::to_string(i) + "</m>";
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> all = chunksByXmlChunk(xml, "m");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(all.front(), "0");
    EXPECT_EQ(all[65535], "65535");
    EXPECT_EQ(all.back(), std::to_string(kCount - 1));
    EXPECT_LT(seconds, 2.0);  // one pass; restarting per element took half a minute

    CXText::XmlChunkEnumerator e(xml);
    e.start("m");
    XmlChunk content;
    while (e.next(&content, nullptr)) {
    }
    EXPECT_EQ(e.name.index, kCount);
    EXPECT_EQ(content.begin, e.begin);  // nothing more: an empty range at the start
    EXPECT_EQ(content.size(), 0u);
}

// Tags that never close where a scan expects them: each "<" must not search
// the rest of the text anew.
// Sixteen times the text must cost about sixteen times as much, far from the
// 256 of a scan that starts over: the ratio of best-of-five times, with room
// enough that a slow or busy machine does not decide it.
TEST(XmlChunk, ScanIsLinearInTheText) {
    struct Case {
        const char* unit;
        const char* tail;
    };
    const Case cases[] = {
        {"< ", ">"},            // many "<" before one ">"
        {"<a b", "><a>v</a>"},  // start tags whose names end at a space
    };
    auto best = [](const Case& c, std::size_t bytes) {
        std::string xml;
        xml.reserve(bytes + 16);
        while (xml.size() < bytes)
            xml += c.unit;
        xml += c.tail;
        double fastest = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            chunkByXmlChunk(xml, "a");
            chunksByXmlChunk(xml, "a");
            fastest =
                std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return fastest;
    };
    for (const auto& c : cases) {
        const double small = best(c, 64 << 10);
        const double large = best(c, 1 << 20);
        EXPECT_LT(large, 64.0 * std::max(small, 1e-5)) << c.unit << ": " << small << " s, then " << large << " s";
    }
}

// Rules of the tag reader that the cases above do not reach.
TEST(XmlChunk, TagReaderRules) {
    // Only a space ends a name: a tab is part of it.
    EXPECT_EQ(chunkByXmlChunk("<a\tb>x</a\tb>", "a\tb"), "x");
    EXPECT_EQ(chunkByXmlChunk("<a\tk=\"1\">v</a><a>w</a>", "a"), "");
    // A "<" inside a comment starts a tag, whose missing end tag fails the lookup.
    EXPECT_EQ(chunkByXmlChunk("<!-- 1 < 2 --><a>v</a>", "a"), "");
    EXPECT_EQ(chunkByXmlChunk("<!-- <b --><a>v</a>", "a"), "");
    EXPECT_EQ(chunkByXmlChunk("<!-- 1 > 2 --><a>v</a>", "a"), "v");
    // An empty-element tag: its text is the name alone, its content empty at the name's end.
    const std::string xml = "<a k=\"v\" /><b/>";
    XmlChunk name("a");
    name.index = -1;
    XmlChunk content, tag;
    ASSERT_EQ(XmlChunk(xml).get_name_index(&name, &content, &tag), 1);
    EXPECT_EQ(tag.view(), "a");
    EXPECT_EQ(content.size(), 0u);
    EXPECT_EQ(content.begin, xml.data() + 2);
    EXPECT_EQ(chunksByXmlChunk("<b/><b k=\"1\"/>", "b"), (std::vector<std::string>{"", ""}));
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
