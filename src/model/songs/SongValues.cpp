/*
 * Turns the text of an XML child element into a float or a long, and decides by plain character
 * tests which names count as song identifiers and as files of the songs folder.
 */
#include "model/songs/SongValues.h"

#include "foundation/text/CNumbers.h"
#include "foundation/xml/NXXmlNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace songs {

float floatValue(const NXXmlNode& node, std::string_view name) {
    auto text = node.namedText(name);
    if (!text)
        return 0.0f;
    const double value = CXText::ParseDoubleC(text->c_str());
    // Past float's range the conversion is undefined; a written value never is.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return std::copysign(HUGE_VALF, static_cast<float>(value > 0 ? 1 : -1));
    // NaN and infinity pass by the range test above and convert as they are.
    return static_cast<float>(value);
}

long integerValue(const NXXmlNode& node, std::string_view name) {
    auto text = node.namedText(name);
    return text ? CXText::ParseLongC(text->c_str()) : 0;
}

bool isSongIdentifier(std::string_view identifier) {
    return !identifier.empty() && identifier.size() <= 20 &&
           std::all_of(identifier.begin(), identifier.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isSongsDataFileName(std::string_view name) {
    if (name == kTempoCacheName)
        return true;
    // The shortest name that fits has one digit, a dot and a kind letter: "7.s" goes on, ".s"
    // stops here.
    if (name.size() < 3 || name[name.size() - 2] != '.')
        return false;
    const char kind = name.back();
    return (kind == 's' || kind == 'w' || kind == 'b') && isSongIdentifier(name.substr(0, name.size() - 2));
}

}  // namespace songs
