/*
 * Splits file names at their last dot and turns optional XML texts into plain values. A missing
 * text gives false, 0 or "", so callers need no test of their own.
 */
#include "libraries/samples/SamplesNames.h"

#include "foundation/text/CNumbers.h"

namespace DJSamplesNames {
namespace {

std::size_t extensionDot(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A leading dot does not count, so ".m4a" has no extension and stays whole, while
    // "kick.v2.m4a" splits into "kick.v2" and "m4a".
    return dot == 0 ? std::string_view::npos : dot;
}

}  // namespace

std::string extensionOf(std::string_view fileName) {
    const std::size_t dot = extensionDot(fileName);
    return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot + 1));
}

std::string withoutExtension(std::string_view fileName) {
    return std::string(fileName.substr(0, extensionDot(fileName)));
}

bool readBool(const std::optional<std::string>& text) {
    if (!text)
        return false;
    std::size_t i = 0;
    const std::string& s = *text;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    while (i < s.size() && s[i] == '0')
        ++i;
    // Nothing but blanks, a sign and zeros was found. Past this test s[i] exists: "-007" reaches
    // the 7 and is true, "0.5" stops at the point and is false.
    if (i == s.size())
        return false;
    const char c = s[i];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

float readFloat(const std::optional<std::string>& text) {
    return text ? static_cast<float>(CXText::ParseDoubleC(text->c_str())) : 0.0f;
}

std::string readText(const std::optional<std::string>& text) { return text ? *text : std::string(); }

}  // namespace DJSamplesNames
