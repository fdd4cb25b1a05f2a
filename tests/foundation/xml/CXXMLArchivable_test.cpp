/*
 * Takes an array of archivable objects through XML text and a file and back. On writing, each item
 * becomes an element that opens with its class name, followed by what its own encodeXml() adds. On
 * reading, the class name picks a factory registered beforehand, and the new object fills itself
 * in decodeXml().
 */
#include "foundation/xml/CXXMLArchivable.h"

#include "foundation/xml/XmlArchiver.h"
#include "platform/files/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

struct Cue : CXXMLArchivable {
    int frame = 0;
    std::string className() const override { return "Cue"; }
    void encodeXml(std::string& xml) const override { CXXmlArchiver::addXmlChunkWithInteger(xml, "frame", frame); }
    void decodeXml(const CXText::XmlChunk& chunk) override {
        frame = static_cast<int>(chunk.chunkOf("frame").toPureText().ToLong());
    }
};

// Keeps the base class's encodeXml(), which adds nothing, so its item holds the class name alone.
struct Unregistered : CXXMLArchivable {
    std::string className() const override { return "Unregistered"; }
};

}  // namespace

TEST(CXXMLArchivable, ArrayRoundTripsThroughAFileCreatingOnlyRegisteredClasses) {
    orbel::test::TestHome home;
    CXXMLArchivable::registerClass("Cue", [] { return std::make_shared<Cue>(); });
    CXXMLArchivableArray array;
    for (int f : {10, 20}) {
        auto cue = std::make_shared<Cue>();
        cue->frame = f;
        array.items.push_back(cue);
    }
    // Sits between the two cues, so 10 and 20 come back only if reading skips the item without a
    // factory and goes on.
    array.items.insert(array.items.begin() + 1, std::make_shared<Unregistered>());

    std::string xml;
    array.encodeXml(xml);
    EXPECT_EQ(xml,
              "<array><items><item><classname>Cue</classname><frame>10</frame></item>"
              "<item><classname>Unregistered</classname></item>"
              "<item><classname>Cue</classname><frame>20</frame></item></items></array>");

    const auto file = home.path() / "cues.xml";
    ASSERT_TRUE(array.encodeXmlToFile(file));
    CXXMLArchivableArray back;
    // An item already present shows that decoding replaces the contents: two must remain, not
    // three.
    back.items.push_back(std::make_shared<Cue>());
    ASSERT_TRUE(back.decodeXmlFromFile(file));
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(static_cast<Cue&>(*back.items[0]).frame, 10);
    EXPECT_EQ(static_cast<Cue&>(*back.items[1]).frame, 20);

    std::ofstream(home.path() / "empty.xml");
    EXPECT_FALSE(back.decodeXmlFromFile(home.path() / "empty.xml"));
    EXPECT_FALSE(back.decodeXmlFromFile(home.path() / "missing.xml"));
    // Neither failed read has touched the array.
    EXPECT_EQ(back.items.size(), 2u);
}
