/*
 * Covers the pair of functions that save a list of records as repeated elements and read them
 * back. Saving asks a callback for each record's inner XML and wraps it in the given name, one
 * element to a line. Reading walks the elements of that name under a parent node, makes an object
 * for each with one callback and fills it with another. The caller puts the list inside an element
 * of its own, which becomes that parent node when the file is read.
 */
#include "foundation/xml/XmlSupport.h"

#include "foundation/xml/XmlChunk.h"

#include <gtest/gtest.h>

namespace {

// A record the way the libraries build theirs: free text escaped, numbers plain.
struct Sample {
    std::string title;
    float volume = 0;
    bool looped = false;

    std::string xml() const {
        std::string out;
        CXXmlArchiver::addXmlChunkWithString(out, "title", CXXmlArchiver::escapeXmlText(title));
        CXXmlArchiver::addXmlChunkWithFloat(out, "volume", volume);
        CXXmlArchiver::addXmlChunkWithInteger(out, "looped", looped ? 1 : 0);
        return out;
    }
    void read(const NXXmlNode& node) {
        // The tree reader has already decoded the entities, so no unescaping is needed here. An
        // empty element has no text at all, and value_or turns that back into an empty title.
        title = node.namedText("title").value_or("");
        volume = CXText::Text(node.namedText("volume").value_or("")).ToFloat();
        looped = CXText::Text(node.namedText("looped").value_or("")).ToLong() != 0;
    }
};

}  // namespace

TEST(XmlSupport, ListOfRecordsRoundTripsThroughTheTreeReader) {
    // Between them the titles hold an ampersand, nothing at all, and a non-ASCII letter with a
    // less-than sign.
    const std::vector<Sample> samples{{"Kick & Snare", 0.75f, true}, {"", 0, false}, {"Caf\xC3\xA9 <3", 1, false}};
    const std::string list = XmlSupport::saveObjectsAsNameWithSelector(
        samples, "sample", [](const Sample& s) { return std::optional<std::string>(s.xml()); });
    // Cuts the list after its first line break, which leaves the first record alone.
    EXPECT_EQ(list.substr(0, list.find('\n') + 1),
              "<sample><title>Kick &amp; Snare</title><volume>0.750000</volume><looped>1</looped></sample>\n");
    std::string file;
    CXXmlArchiver::addXmlChunkWithString(file, "samples", list);

    NXXmlParseError error;
    auto root = NXXmlNode::parseText(file, &error);
    ASSERT_FALSE(error.failed) << error.message;
    // Starts with one record, so that appending can be told from replacing: 1 + 3 gives the 4
    // expected below.
    std::vector<Sample> back{{"kept", 0, false}};
    XmlSupport::createObjectsClassFromNodesOfClassWithNameWithSelector(
        back, root->namedNode("samples").get(), [] { return Sample(); }, "sample",
        [](Sample& s, const NXXmlNode& node) { s.read(node); });
    ASSERT_EQ(back.size(), 4u) << "appended, not replaced";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Index 0 is the record that was there before, so sample i comes back at i + 1.
        EXPECT_EQ(back[i + 1].title, samples[i].title);
        EXPECT_FLOAT_EQ(back[i + 1].volume, samples[i].volume);
        EXPECT_EQ(back[i + 1].looped, samples[i].looped);
    }
    // The scanner reads the same file, without decoding.
    EXPECT_EQ(
        XmlDecoderExtension::chunksByXmlChunk(XmlDecoderExtension::chunkByXmlChunk(file, "samples"), "sample").size(),
        3u);
    EXPECT_EQ(XmlDecoderExtension::stringByXmlChunk(samples[0].xml(), "title"), "Kick &amp; Snare");
}

TEST(XmlSupport, RecordsWithoutXmlAreSkippedAndANullParentAddsNothing) {
    const std::vector<int> items{1, 2, 3};
    // The callback gives no XML for 2, and neither an empty element nor a blank line is left in
    // its place.
    EXPECT_EQ(
        XmlSupport::saveObjectsAsNameWithSelector(
            items, "i", [](int v) { return v == 2 ? std::nullopt : std::optional<std::string>(std::to_string(v)); }),
        "<i>1</i>\n<i>3</i>\n");
    EXPECT_EQ(XmlSupport::saveObjectsAsNameWithSelector(std::vector<int>{}, "i",
                                                        [](int) { return std::optional<std::string>("x"); }),
              "");
    std::vector<int> out;
    // A lookup that finds no node leads to the same null parent, so a file without the list simply
    // yields no objects.
    XmlSupport::createObjectsClassFromNodesOfClassWithNameWithSelector(
        out, nullptr, [] { return 0; }, "i", [](int&, const NXXmlNode&) {});
    EXPECT_TRUE(out.empty());
}
