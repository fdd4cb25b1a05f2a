#pragma once
// The tree reader: parses a whole XML text with expat into a tree of nodes
// under a node named "root". Character data comes back decoded. External
// entities and document type declarations are refused. On an error the tree
// keeps what was built before it, and the error says where and why.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct NXXmlParseError {
    bool failed = false;
    std::string message;  // empty when the text parsed whole
    long line = 0;
    long column = 0;
};

class NXXmlNode {
public:
    static std::shared_ptr<NXXmlNode> parseText(std::string_view text, NXXmlParseError* error = nullptr);
    static std::shared_ptr<NXXmlNode> parseData(std::span<const std::uint8_t> data, NXXmlParseError* error = nullptr);

    const std::string& name() const { return mName; }
    void setName(std::string name) { mName = std::move(name); }
    // No value when the element has no character data.
    const std::optional<std::string>& text() const { return mText; }
    void setText(std::optional<std::string> text) { mText = std::move(text); }
    void appendText(std::string_view piece) {
        if (mText)
            mText->append(piece);
        else
            mText.emplace(piece);
    }
    const std::vector<std::shared_ptr<NXXmlNode>>& childs() const { return mChilds; }
    std::vector<std::shared_ptr<NXXmlNode>>& childs() { return mChilds; }
    const std::map<std::string, std::string>& attributes() const { return mAttributes; }
    void setAttributes(std::map<std::string, std::string> a) { mAttributes = std::move(a); }

    // First direct child of exactly that name, or null.
    std::shared_ptr<NXXmlNode> namedNode(std::string_view name) const;
    std::vector<std::shared_ptr<NXXmlNode>> namedNodes(std::string_view name) const;
    // Text of the first direct child of that name; none when there is no such
    // child or it holds no text.
    std::optional<std::string> namedText(std::string_view name) const;
    // Texts of every direct child of that name; a child without text gives "".
    std::vector<std::string> namedTexts(std::string_view name) const;

    void debugDump() const {}
    void debugDump(int) const {}
    static std::string repeatIndentSpaces(int count);

private:
    std::string mName;
    std::optional<std::string> mText;
    std::vector<std::shared_ptr<NXXmlNode>> mChilds;
    std::map<std::string, std::string> mAttributes;
};

// Builds the tree; nesting deeper than kMaxDepth stops the parse with an error.
class NXXmlTreeParser {
public:
    static constexpr int kMaxDepth = 200;
    static std::shared_ptr<NXXmlNode> parseData(std::span<const std::uint8_t> data, NXXmlParseError* error = nullptr);
};
