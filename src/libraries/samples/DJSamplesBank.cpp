/*
 * Keeps nine pads that are never null and stores them as XML by position. The constructor fills
 * each pad, and copying or loading only swaps one entry for another, so callers may use a pad
 * unchecked.
 */
#include "libraries/samples/DJSamplesBank.h"

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlSupport.h"
#include "libraries/samples/SamplesNames.h"

#include <vector>

DJSamplesBank::DJSamplesBank() {
    for (auto& pad : mEntries)
        pad = std::make_shared<DJSamplesEntry>();
}

// The pad gets a new object, so a pointer taken from entries() before the call no longer refers to
// the pad. A pad number outside 0 to 8 is ignored.
void DJSamplesBank::copyEntryAtIndex(const DJSamplesEntry& entry, int pad) {
    if (pad >= 0 && pad < kPads)
        mEntries[static_cast<std::size_t>(pad)] = entry.copyWithZone();
}

void DJSamplesBank::loadXml(const NXXmlNode& node) {
    std::vector<std::shared_ptr<DJSamplesEntry>> stored;
    XmlSupport::createObjectsClassFromNodesOfClassWithNameWithSelector(
        stored, node.namedNode("entries").get(), [] { return std::make_shared<DJSamplesEntry>(); }, "entry",
        [](auto& entry, const NXXmlNode& child) { entry->loadXml(child); });
    // Position in the file is the pad number. Four stored entries fill pads 0 to 3 and leave 4 to
    // 8 as they were; entries past the ninth are dropped.
    for (std::size_t i = 0; i < stored.size() && i < mEntries.size(); ++i)
        mEntries[i] = stored[i];
    mName = DJSamplesNames::readText(node.namedText("name"));
    mVolume = DJSamplesNames::readFloat(node.namedText("volume"));
}

std::string DJSamplesBank::saveXml() const {
    using namespace CXXmlArchiver;
    std::string xml;
    addXmlChunkWithString(xml, "entries",
                          XmlSupport::saveObjectsAsNameWithSelector(mEntries, "entry", [](const auto& e) {
                              return std::optional<std::string>(e->saveXml());
                          }));
    addXmlChunkWithString(xml, "name", escapeXmlText(mName));
    addXmlChunkWithFloat(xml, "volume", mVolume);
    return xml;
}
