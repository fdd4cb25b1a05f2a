#pragma once
// Lists of records in the chunk format: one element per record, each
// followed by a line feed, read back from the container's node.

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"

#include <optional>
#include <string>
#include <string_view>

namespace XmlSupport {

// toXml(element) gives the element's own XML, or no value for an element that
// has none; those are passed over.
template <class Range, class ToXml>
std::string saveObjectsAsNameWithSelector(const Range& items, std::string_view name, ToXml toXml) {
    std::string out;
    for (const auto& item : items) {
        std::optional<std::string> xml = toXml(item);
        if (!xml)
            continue;
        CXXmlArchiver::addXmlChunkWithString(out, name, *xml);
        out += '\n';
    }
    return out;
}

// For each direct child of the parent with that name, in order: a new record
// made by make(), read from the child by fromNode(record, child), appended to
// the list. The list is not emptied first; a null parent adds nothing.
template <class List, class Make, class FromNode>
void createObjectsClassFromNodesOfClassWithNameWithSelector(List& list, const NXXmlNode* parent, Make make,
                                                            std::string_view name, FromNode fromNode) {
    if (parent == nullptr)
        return;
    for (const auto& child : parent->namedNodes(name)) {
        auto record = make();
        fromNode(record, *child);
        list.push_back(std::move(record));
    }
}

}  // namespace XmlSupport
