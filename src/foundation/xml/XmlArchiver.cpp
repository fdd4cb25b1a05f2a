/*
 * Appends elements to a growing string and escapes free text for use inside them. The number
 * writers format their value and hand it to the string writer, which does no escaping, so callers
 * run free text through the escaper first.
 */
#include "foundation/xml/XmlArchiver.h"

#include "foundation/text/CNumbers.h"
#include "platform/files/Names.h"

#include <cstdint>

namespace CXXmlArchiver {

void addXmlChunkWithString(std::string& xml, std::string_view name, std::string_view value) {
    // The 5 counts the brackets and the slash: <id>7</id> takes 2 * 2 + 1 + 5 = 10 bytes.
    xml.reserve(xml.size() + 2 * name.size() + value.size() + 5);
    xml += '<';
    xml += name;
    xml += '>';
    xml += value;
    xml += "</";
    xml += name;
    xml += '>';
}

void addXmlChunkWithInteger(std::string& xml, std::string_view name, int value) {
    addXmlChunkWithString(xml, name, CXText::FormatC("%d", value));
}

void addXmlChunkWithFloat(std::string& xml, std::string_view name, float value) {
    addXmlChunkWithString(xml, name, CXText::FormatC("%f", static_cast<double>(value)));
}

std::string escapeXmlText(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            switch (b) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                // An XML parser turns a raw carriage return into a line feed, so it is written as
                // a reference.
                case '\r': out += "&#13;"; break;
                case '\t':
                case '\n': out += static_cast<char>(b); break;
                default:
                    if (b < 0x20)
                        out += kReplacement;
                    else
                        out += static_cast<char>(b);
            }
            ++i;
            continue;
        }
        // One multi-byte sequence; invalid ones are replaced a byte at a time.
        std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // The first byte gives the expected length, and near the end of the text the piece may
        // come out shorter. A stray continuation byte is tried as a pair and fails the check.
        std::string_view seq = text.substr(i, n);
        if (seq.size() == n && platform::files::IsValidUtf8(seq)) {
            out += (seq == "\xEF\xBF\xBE" || seq == "\xEF\xBF\xBF") ? kReplacement : seq;
            i += n;
        } else {
            // Only one byte is given up, so what follows is looked at afresh: 0xC3 followed by "A"
            // becomes U+FFFD and "A".
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

}  // namespace CXXmlArchiver
