/*
 * Runs the XML writer, the chunk scanner, the tree reader and the text class under a locale that
 * writes decimals with a comma, and expects a point from each of them. The test is skipped where
 * no such locale can be had.
 */
#include "foundation/text/Text.h"
#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlChunk.h"

#include "platform/files/TestHome.h"
#include "platform/files/TestLocale.h"

#include <gtest/gtest.h>

// Files are the same whatever the user's locale: written and read with a point.
TEST(CLocaleNumbers, WriterAndBothReadersIgnoreACommaDecimalLocale) {
    // Declared before comma, which is given its path, so it is also destroyed after it.
    orbel::test::TestHome scratch;
    orbel::test::CommaDecimalLocale comma(scratch.path());
    if (!comma.available())
        GTEST_SKIP() << comma.skipReason();

    std::string xml;
    CXXmlArchiver::addXmlChunkWithFloat(xml, "BPM", 120.5f);
    EXPECT_EQ(xml, "<BPM>120.500000</BPM>");

    EXPECT_FLOAT_EQ(XmlDecoderExtension::floatByXmlChunk(xml, "BPM"), 120.5f);
    EXPECT_FLOAT_EQ(XmlDecoderExtension::numberByXmlChunk(xml, "BPM"), 120.5f);
    auto root = NXXmlNode::parseText(xml);
    auto text = root->namedText("BPM");
    ASSERT_TRUE(text);
    EXPECT_FLOAT_EQ(CXText::Text(*text).ToFloat(), 120.5f);

    // Formatting by the text class must keep the point as well.
    EXPECT_EQ(CXText::Text().Set(0.25f), "0.250000");
    EXPECT_EQ(CXText::Text().AddFloat(1.5f, "%.1f"), "1.5");
    EXPECT_EQ(CXText::Text().SetStdFormat("%.2f", 3.25), "3.25");
}
