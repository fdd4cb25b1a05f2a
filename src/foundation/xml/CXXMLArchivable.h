#pragma once
// Objects that write themselves into the chunk format and read themselves
// back from a chunk, and an array of them that records each member's class
// name. Classes are created by name only when registered.

#include "foundation/xml/XmlChunk.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXXMLArchivable {
public:
    virtual ~CXXMLArchivable() = default;

    // The name the class is registered under; written into arrays.
    virtual std::string className() const = 0;
    virtual void encodeXml(std::string& xml) const { (void)xml; }
    virtual void decodeXml(const CXText::XmlChunk& chunk) { (void)chunk; }

    // Encodes into a new text and writes it whole; true on success.
    bool encodeXmlToFile(const std::filesystem::path& path) const;
    // False when the file is missing, unreadable or empty; else decodes from
    // the whole text and returns true.
    bool decodeXmlFromFile(const std::filesystem::path& path);

    using Factory = std::function<std::shared_ptr<CXXMLArchivable>()>;
    static void registerClass(const std::string& name, Factory factory);
    // Null for a name never registered.
    static std::shared_ptr<CXXMLArchivable> createByClassName(std::string_view name);
};

// <array><items><item><classname>…</classname>…</item>…</items></array>
class CXXMLArchivableArray : public CXXMLArchivable {
public:
    std::vector<std::shared_ptr<CXXMLArchivable>> items;

    std::string className() const override { return "NSMutableArray"; }
    void encodeXml(std::string& xml) const override;
    // Empties the array, then adds one new member per item whose class is
    // registered; other items are passed over.
    void decodeXml(const CXText::XmlChunk& chunk) override;
};
