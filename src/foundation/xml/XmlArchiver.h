#pragma once
// The chunk writer: appends one element per call, "<name>value</name>", with
// nothing between elements. Values are written unchanged, so a value can
// carry the XML of nested elements; free text (names typed by the user) goes
// through escapeXmlText first. Numbers are written in the C locale.

#include <string>
#include <string_view>

namespace CXXmlArchiver {

inline std::string empty() { return {}; }

void addXmlChunkWithString(std::string& xml, std::string_view name, std::string_view value);
void addXmlChunkWithInteger(std::string& xml, std::string_view name, int value);
// "%f": 120 is written 120.000000.
void addXmlChunkWithFloat(std::string& xml, std::string_view name, float value);

// Free text as XML character data: "&", "<" and ">" become entity references
// and a carriage return a character reference, so the tree reader gives the
// text back as it was. Bytes XML cannot carry at all (control characters
// other than tab and line feed, invalid UTF-8, U+FFFE and U+FFFF) become
// U+FFFD, so one bad name never makes the rest of a file unreadable.
std::string escapeXmlText(std::string_view text);

}  // namespace CXXmlArchiver
