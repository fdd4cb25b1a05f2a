/*
 * Finds elements in XML text by scanning for angle brackets, without building a tree. A chunk is a
 * pair of pointers into text owned elsewhere, so that text must outlive it and stay unchanged.
 * readTag() moves a chunk's begin from tag to tag, close() uses it to reach the matching end tag,
 * and the lookup combines both to step over whole sibling elements. The enumerator repeats the
 * lookup from where the last one ended, and the decoder functions turn the chunk found into
 * strings and numbers.
 */
#include "foundation/xml/XmlChunk.h"

#include "foundation/text/CNumbers.h"
#include "platform/files/Names.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace CXText {
namespace {

const char* findByte(const char* p, const char* end, char c) {
    // Without this check a start past the end would turn into a huge unsigned length.
    if (p >= end)
        return nullptr;
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

bool sameName(const XmlChunk& a, const XmlChunk& b) {
    return a.size() == b.size() && std::memcmp(a.begin, b.begin, a.size()) == 0;
}

// A null name, or one with a null begin, accepts any element.
bool wanted(const XmlChunk* name, const XmlChunk& found) {
    return name == nullptr || name->begin == nullptr || sameName(*name, found);
}

bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

constexpr std::int32_t kFirstAnywhere = 0xFFFF;

// The lookup; resume receives where the scan goes on after the element found.
int lookup(const XmlChunk& range, const XmlChunk* name, XmlChunk* content, XmlChunk* tag, const char** resume) {
    XmlChunk empty(range.begin, range.begin);
    if (content)
        content->copy(empty);
    if (tag)
        tag->copy(empty);
    // The index counts siblings of any name to pass before matching starts; -1 masks to 0xFFFF and
    // means no counting. With index 2 and name b, <b/><a/><c/><b/> yields the last b: the first b
    // and a use up the count, c has the wrong name, then b matches.
    const std::int32_t low = (name ? name->index : -1) & 0xFFFF;
    int index = low == kFirstAnywhere ? -1 : low;

    XmlChunk scan(range.begin, range.end);
    XmlChunk found;
    while (scan.readTag(found)) {
        if (scan.tagKind == XmlChunk::kEndTag)
            continue;
        if (scan.tagKind == XmlChunk::kEmptyTag) {
            if (index <= 0 && wanted(name, found)) {
                if (content)
                    content->copy(XmlChunk(found.end, found.end));
                if (tag)
                    tag->copy(found);
                if (resume)
                    *resume = found.end;
                return 1;
            }
            if (index >= 0)
                --index;
            continue;
        }
        const bool match = index <= 0 && wanted(name, found);
        // Content start and tag text are taken before close(), which overwrites tagEnd as it reads
        // on.
        const char* contentBegin = scan.tagEnd + 1;
        const XmlChunk tagText(found.begin, scan.tagEnd);
        XmlChunk endTag;
        // An element that is never closed ends the whole search, even if a later sibling would
        // match.
        if (!scan.close(found, &endTag))
            return 0;
        if (match) {
            // endTag.begin points at the name, two characters behind the "<" of "</", where the
            // content ends. For <a x="1">hi</a> the content is hi and the tag is a x="1".
            if (content)
                content->copy(XmlChunk(contentBegin, endTag.begin - 2));
            if (tag)
                tag->copy(tagText);
            if (resume)
                *resume = endTag.end;
            return 1;
        }
        // Jumping past the end tag keeps the search among siblings; nested elements are not looked
        // into.
        scan.begin = endTag.end;
        if (index >= 0)
            --index;
    }
    return 0;
}

}  // namespace

XmlChunk::XmlChunk(std::string_view text) : begin(text.data()), end(text.data() + text.size()) {}

XmlChunk::XmlChunk(const char* text) : begin(text), end(text ? text + std::strlen(text) : nullptr) {}

XmlChunk& XmlChunk::get(Text& text) {
    begin = text.data();
    end = text.data() + text.size();
    // The remembered ">" belongs to the old range and must not be used for the new one.
    mGtSearchFrom = mGtFound = nullptr;
    return *this;
}

void XmlChunk::copy(const XmlChunk& other) {
    begin = other.begin;
    end = other.end;
    mGtSearchFrom = mGtFound = nullptr;
}

// Returns an empty chunk at begin when nothing is found, so calls can be chained without a check
// in between.
XmlChunk XmlChunk::chunkOf(const char* name) const {
    XmlChunk wantedName(name);
    wantedName.index = -1;
    XmlChunk content(begin, begin);
    get_name_index(&wantedName, &content, nullptr);
    return content;
}

int XmlChunk::get_name_index(const XmlChunk* name, XmlChunk* content, XmlChunk* tag) const {
    return lookup(*this, name, content, tag, nullptr);
}

// Reads the next tag and uses the chunk itself as the cursor: begin ends up just behind the tag's
// name, so callers that still need the range scan a copy.
bool XmlChunk::readTag(XmlChunk& tagName) {
    const char* p = begin;
    for (;;) {
        p = findByte(p, end, '<');
        if (p == nullptr || p + 1 >= end)
            return false;
        if (p[1] == '!' || p[1] == '?') {
            ++p;
            continue;
        }
        const bool isEnd = p[1] == '/';
        const char* nameBegin = isEnd ? p + 2 : p + 1;
        const char* gt = nullptr;
        // No ">" lies between the earlier search start and its result, so a name beginning in that
        // stretch has the same closing bracket. This spares a new search for every "<" ahead of a
        // distant ">". The comparison with end covers a range shortened since.
        if (mGtFound != nullptr && mGtSearchFrom <= nameBegin && nameBegin <= mGtFound && mGtFound < end) {
            gt = mGtFound;
        } else {
            gt = findByte(nameBegin, end, '>');
            if (gt == nullptr)
                return false;
            mGtSearchFrom = nameBegin;
            mGtFound = gt;
        }
        const bool slashBeforeGt = gt[-1] == '/';
        if (isEnd && slashBeforeGt) {
            p = gt + 1;
            continue;
        }
        // Only a space cuts the name short: <item id="1"> gives item, and <b/> and <b /> both give
        // b.
        const char* nameEnd = findByte(nameBegin, gt, ' ');
        if (nameEnd == nullptr)
            nameEnd = slashBeforeGt ? gt - 1 : gt;
        tagName.begin = nameBegin;
        tagName.end = nameEnd;
        tagEnd = gt;
        tagKind = isEnd ? kEndTag : (slashBeforeGt ? kEmptyTag : kStartTag);
        begin = nameEnd;
        return true;
    }
}

// Expects begin to be inside or just behind the start tag. Nested elements of the same name are
// counted: in <a><a></a></a> the inner start raises depth to 1, the inner end lowers it to 0, and
// the outer end is the one returned. Empty tags leave the depth alone.
int XmlChunk::close(const XmlChunk& name, XmlChunk* endTag) {
    int depth = 0;
    XmlChunk found;
    while (readTag(found)) {
        if (!sameName(found, name))
            continue;
        if (tagKind == kStartTag) {
            ++depth;
        } else if (tagKind == kEndTag) {
            if (depth > 0) {
                --depth;
            } else {
                if (endTag)
                    endTag->copy(found);
                return 1;
            }
        }
    }
    return 0;
}

// Drops leading blanks and trailing spaces, and turns a carriage return with the blanks behind it
// into one space, so "a", CR, LF, "  b" becomes "a b". A line feed without a carriage return
// stays, and entity references are not decoded.
Text XmlChunk::toPureText() const {
    Text out;
    const char* p = begin;
    const char* e = begin ? end : nullptr;
    while (p < e && isBlank(*p))
        ++p;
    while (p < e) {
        if (*p == '\r') {
            out.push_back(' ');
            ++p;
            while (p < e && isBlank(*p))
                ++p;
        } else {
            out.push_back(*p++);
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string XmlChunk::chunkNSString() const {
    std::string_view bytes = view();
    // Invalid UTF-8 gives the same empty string as an empty element.
    if (!platform::files::IsValidUtf8(bytes))
        return {};
    return std::string(bytes);
}

std::string XmlChunk::pureNSString() const {
    Text pure = toPureText();
    if (!platform::files::IsValidUtf8(pure))
        return {};
    return static_cast<std::string&&>(pure);
}

void XmlChunkEnumerator::start(const char* elementName) {
    // The name is not copied, so elementName must stay alive as long as next() is called.
    name = XmlChunk(elementName);
    name.index = 0;
    mResume = begin;
}

int XmlChunkEnumerator::next(XmlChunk* content, XmlChunk* tag) {
    // The resume point belongs to this range; a range set anew starts over.
    if (mResume == nullptr || mResume < begin || mResume > end)
        mResume = begin;
    XmlChunk rest(mResume, end);
    // The search starts behind the last hit and takes the first match there, so name.index merely
    // counts the results.
    XmlChunk first(name.begin, name.end);
    first.index = -1;
    const char* after = nullptr;
    // The resume point stays put on failure, so further calls return 0 as well.
    if (!lookup(rest, &first, content, tag, &after)) {
        const XmlChunk empty(begin, begin);
        if (content)
            content->copy(empty);
        if (tag)
            tag->copy(empty);
        return 0;
    }
    mResume = after;
    // Stops at the largest value, as going on would overflow.
    if (name.index < INT32_MAX)
        ++name.index;
    return 1;
}

}  // namespace CXText

namespace XmlDecoderExtension {
namespace {

CXText::XmlChunk contentOf(std::string_view xml, const char* name) { return CXText::XmlChunk(xml).chunkOf(name); }

}  // namespace

std::string stringByXmlChunk(std::string_view xml, const char* name) { return contentOf(xml, name).pureNSString(); }

std::string chunkByXmlChunk(std::string_view xml, const char* name) { return contentOf(xml, name).chunkNSString(); }

// Each string is the raw content, nested markup included, so it can be passed back to these
// functions.
std::vector<std::string> chunksByXmlChunk(std::string_view xml, const char* name) {
    std::vector<std::string> out;
    CXText::XmlChunkEnumerator e(xml);
    e.start(name);
    CXText::XmlChunk content;
    while (e.next(&content, nullptr))
        out.push_back(content.chunkNSString());
    return out;
}

float numberByXmlChunk(std::string_view xml, const char* name) { return floatByXmlChunk(xml, name); }

int integerByXmlChunk(std::string_view xml, const char* name) {
    const long v = CXText::ParseLongC(contentOf(xml, name).toPureText().c_str());
    // Clamps where long is wider than int: 3000000000 gives 2147483647 and does not wrap to a
    // negative number.
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

float floatByXmlChunk(std::string_view xml, const char* name) {
    return static_cast<float>(CXText::ParseDoubleC(contentOf(xml, name).toPureText().c_str()));
}

bool boolByXmlChunk(std::string_view xml, const char* name) {
    return CXText::ParseLongC(contentOf(xml, name).toPureText().c_str()) != 0;
}

}  // namespace XmlDecoderExtension
