#pragma once
// The chunk scanner: finds elements among the top-level elements of a byte
// range without building anything. A chunk is two pointers into text the
// caller owns; only final results are copied. The first element of a name
// wins; a missing element reads as "", 0 or false. Entity references are not
// decoded (use the tree reader for free text).

#include "foundation/text/Text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CXText {

class XmlChunk {
public:
    enum TagKind : std::int32_t { kNoTag = 0, kStartTag = 1, kEndTag = 2, kEmptyTag = 3 };

    const char* begin = nullptr;
    const char* end = nullptr;
    const char* tagEnd = nullptr;
    std::int32_t tagKind = kNoTag;
    // Only the low 16 bits count; all ones finds the first element of the
    // name, n >= 0 passes over n top-level elements of any name first.
    std::int32_t index = 0;

    XmlChunk() = default;
    // A range over the bytes of the text, which must outlive the chunk.
    explicit XmlChunk(std::string_view text);
    explicit XmlChunk(const char* text);
    explicit XmlChunk(const std::string&& text) = delete;
    XmlChunk(const char* first, const char* last) : begin(first), end(last) {}
    virtual ~XmlChunk() = default;
    XmlChunk(const XmlChunk&) = default;
    XmlChunk& operator=(const XmlChunk&) = default;

    XmlChunk& get(Text& text);
    void copy(const XmlChunk& other);

    // Content of the first top-level element of the name; an empty range at
    // the start of this range when there is none.
    XmlChunk chunkOf(const char* name) const;

    // The lookup. name: the element name as its range (null, or a null begin:
    // any name) and the wanted occurrence as its index. content and tag (each
    // may be null) receive the element's content and its tag text. 1 when
    // found, else 0.
    int get_name_index(const XmlChunk* name, XmlChunk* content, XmlChunk* tag) const;

    // From begin as the scan position: the end tag closing the named element.
    int close(const XmlChunk& name, XmlChunk* endTag);

    Text toPureText() const;
    // The bytes as they stand; "" for an empty range or bytes that are not UTF-8.
    std::string chunkNSString() const;
    // The pure text; "" for an empty range or bytes that are not UTF-8.
    std::string pureNSString() const;

    std::size_t size() const { return begin && end > begin ? static_cast<std::size_t>(end - begin) : 0; }
    std::string_view view() const { return {begin, size()}; }

    // Reads the next tag from this chunk's begin; on success moves begin past
    // the tag's name and sets tagEnd and tagKind, and gives the name's range.
    bool readTag(XmlChunk& tagName);

private:
    // The last ">" found and where its search began: no ">" lies between, so
    // tags that start before it close there without a new search (many "<"
    // before one ">" stay linear). Reset whenever the range is set.
    const char* mGtSearchFrom = nullptr;
    const char* mGtFound = nullptr;
};

class XmlChunkEnumerator : public XmlChunk {
public:
    using XmlChunk::XmlChunk;
    // The element name as its range; its index counts the elements found.
    XmlChunk name;

    void start(const char* elementName);
    // The next top-level element of the name, in text order, each once (also
    // when other elements stand between them). Each call goes on from where
    // the last element ended, so a whole enumeration is one pass, however
    // many elements there are.
    int next(XmlChunk* content, XmlChunk* tag);

private:
    const char* mResume = nullptr;
};

}  // namespace CXText

// One-call readers over a whole XML text: each looks up the first top-level
// element of the name.
namespace XmlDecoderExtension {

std::string stringByXmlChunk(std::string_view xml, const char* name);
std::string chunkByXmlChunk(std::string_view xml, const char* name);
std::vector<std::string> chunksByXmlChunk(std::string_view xml, const char* name);
float numberByXmlChunk(std::string_view xml, const char* name);
int integerByXmlChunk(std::string_view xml, const char* name);
float floatByXmlChunk(std::string_view xml, const char* name);
bool boolByXmlChunk(std::string_view xml, const char* name);

}  // namespace XmlDecoderExtension
