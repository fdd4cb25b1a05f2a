#pragma once
// Text rules the sample library shares: file-name extensions and the values
// of sampleBanks.xml.

#include <optional>
#include <string>
#include <string_view>

namespace DJSamplesNames {

// The text after the last "." of the name; none for a name without one or
// whose only "." leads it.
std::string extensionOf(std::string_view fileName);
// The name without that "." and extension.
std::string withoutExtension(std::string_view fileName);

// True when the text, after leading blanks, a sign and leading zeros, starts
// with a digit 1 to 9 or with Y, y, T or t.
bool readBool(const std::optional<std::string>& text);
// The decimal number at the start of the text, 0 when there is none.
float readFloat(const std::optional<std::string>& text);
// The text, or "" for none.
std::string readText(const std::optional<std::string>& text);

}  // namespace DJSamplesNames
