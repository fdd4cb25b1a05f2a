/*
 * Saves objects as XML text and rebuilds them, with a table of factories that turns a stored class
 * name back into an object. An array writes each member's class name ahead of its content; reading
 * looks the name up, creates the object and lets it decode itself from the same item.
 */
#include "foundation/xml/CXXMLArchivable.h"

#include "foundation/xml/XmlArchiver.h"
#include "platform/files/AtomicWrite.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

// Built on first use, so a class can register from a static initializer in another source file.
std::map<std::string, CXXMLArchivable::Factory, std::less<>>& registry() {
    static std::map<std::string, CXXMLArchivable::Factory, std::less<>> factories;
    return factories;
}

}  // namespace

bool CXXMLArchivable::encodeXmlToFile(const std::filesystem::path& path) const {
    std::string xml;
    encodeXml(xml);
    return platform::files::WriteFileAtomically(path, xml);
}

bool CXXMLArchivable::decodeXmlFromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || text.empty())
        return false;
    // The chunk only points into text, which dies on return, so decodeXml() must copy whatever it
    // keeps.
    decodeXml(CXText::XmlChunk(text));
    return true;
}

void CXXMLArchivable::registerClass(const std::string& name, Factory factory) { registry()[name] = std::move(factory); }

std::shared_ptr<CXXMLArchivable> CXXMLArchivable::createByClassName(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second();
}

void CXXMLArchivableArray::encodeXml(std::string& xml) const {
    xml += "<array><items>";
    for (const auto& item : items) {
        // Null members leave no trace, so the array read back can be shorter.
        if (!item)
            continue;
        xml += "<item>";
        CXXmlArchiver::addXmlChunkWithString(xml, "classname", item->className());
        item->encodeXml(xml);
        xml += "</item>";
    }
    xml += "</items></array>";
}

void CXXMLArchivableArray::decodeXml(const CXText::XmlChunk& chunk) {
    items.clear();
    CXText::XmlChunkEnumerator e;
    e.copy(chunk.chunkOf("array").chunkOf("items"));
    // Comes after copy(), because it takes its starting point from the range.
    e.start("item");
    CXText::XmlChunk content;
    while (e.next(&content, nullptr)) {
        auto item = createByClassName(content.chunkOf("classname").pureNSString());
        if (!item)
            continue;
        item->decodeXml(content);
        items.push_back(std::move(item));
    }
}
