/*
 * Covers the reader that turns XML text into a tree of nodes. parseText() hangs the document's
 * elements under an extra node named root, and returns a tree even when parsing fails, with the
 * failure described in the error object passed in. Callers must look at that error, since a
 * partial tree can look like a whole one. Looking up one name gives the first match or an empty
 * result; the plural forms give a list, empty when nothing matches.
 */
#include "foundation/xml/NXXmlNode.h"

#include <gtest/gtest.h>

TEST(NXXmlNode, BuildsTheTreeUnderARoot) {
    NXXmlParseError error;
    auto root = NXXmlNode::parseText(
        "<?xml version=\"1.0\"?><settings a=\"1\"><!-- note --><x>one</x><empty></empty><x>two</x>"
        "<c><![CDATA[ignored]]></c><?pi data?></settings>",
        &error);
    EXPECT_FALSE(error.failed) << error.message;
    EXPECT_EQ(root->name(), "root");
    EXPECT_FALSE(root->text());
    // The XML declaration leaves no node, so settings is the only child.
    ASSERT_EQ(root->childs().size(), 1u);
    auto settings = root->namedNode("settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->attributes().at("a"), "1");
    EXPECT_EQ(settings->namedText("x"), "one");
    EXPECT_EQ(settings->namedTexts("x"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(settings->namedNodes("x").size(), 2u);
    EXPECT_FALSE(settings->namedText("empty")) << "no character data: no text";
    EXPECT_FALSE(settings->namedNode("c")->text()) << "CDATA leaves no trace";
    EXPECT_FALSE(settings->namedNode("missing"));
    EXPECT_FALSE(settings->namedText("missing"));
    EXPECT_TRUE(settings->namedNodes("missing").empty());
    // Two spaces for each level, so two levels give four.
    EXPECT_EQ(NXXmlNode::repeatIndentSpaces(2), "    ");
}

TEST(NXXmlNode, DecodesEntitiesAndKeepsNonAsciiWhole) {
    // The reference &#233; must come out as the UTF-8 bytes C3 A9, the same as the character
    // written directly after it; the last three bytes are the euro sign.
    auto root = NXXmlNode::parseText("<t>Drum &amp; Bass &lt;&gt; &#233; \xC3\xA9\xE2\x82\xAC</t>");
    EXPECT_EQ(root->namedText("t"), "Drum & Bass <> \xC3\xA9 \xC3\xA9\xE2\x82\xAC");
}

// Bad input: a clear error, and the tree holds only what came before it.
TEST(NXXmlNode, BadInputIsReportedAndStopsTheTree) {
    struct Case {
        std::string xml;
        const char* lastGoodChild;  // null: no child survives
    };
    const Case cases[] = {
        {"<r><a>1</a><b>2</b><c>3", "b"},                    // truncated file
        {"<r><a>1</a><b>R&B</b></r>", "a"},                  // unescaped ampersand
        {"<r><a>1</a><b>&nbsp;</b></r>", "a"},               // unknown entity
        {std::string("<r><a>1</a><b>x\x01y</b></r>"), "a"},  // control character
        {"<r><a>1</a><b>caf\xE9</b></r>", "a"},              // invalid UTF-8
        {"<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>", nullptr},
        {"<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>", nullptr},
        {"not xml at all", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        NXXmlParseError error;
        auto root = NXXmlNode::parseText(c.xml, &error);
        EXPECT_TRUE(error.failed) << c.xml;
        EXPECT_FALSE(error.message.empty());
        ASSERT_TRUE(root);
        // The parser may stop before or after the document element opens, so both an empty root
        // and a childless element are accepted.
        if (c.lastGoodChild == nullptr) {
            EXPECT_TRUE(root->childs().empty() || root->childs()[0]->childs().empty()) << c.xml;
            continue;
        }
        ASSERT_EQ(root->childs().size(), 1u) << c.xml;
        auto r = root->childs()[0];
        ASSERT_FALSE(r->childs().empty()) << c.xml;
        // The child completed before the fault keeps its text: in the first case c is cut off, yet
        // b can still be read.
        EXPECT_TRUE(r->namedText(c.lastGoodChild)) << c.xml;
    }
}

TEST(NXXmlNode, DeepNestingStopsAtTheStackLimit) {
    std::string xml;
    for (int i = 0; i < 300; ++i)
        xml += "<n>";
    // Every element is closed again, so depth is the only thing wrong with this text.
    for (int i = 0; i < 300; ++i)
        xml += "</n>";
    NXXmlParseError error;
    auto root = NXXmlNode::parseText(xml, &error);
    EXPECT_TRUE(error.failed);
    int depth = 0;
    // Follows the first child downwards. root itself is not counted, so depth is the number of n
    // elements that were kept.
    for (auto node = root; !node->childs().empty(); node = node->childs()[0])
        ++depth;
    EXPECT_EQ(depth, NXXmlTreeParser::kMaxDepth);
}
