/*
 * Reads optional settings in two stages: a shared helper turns a missing child and an empty one
 * into the same nullopt, then each reader parses the text and fits it to its type. An integer out
 * of range is pulled to the nearest limit, while a float that is not finite is refused.
 */
#include "model/center/SettingsValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "foundation/text/CNumbers.h"
#include "foundation/xml/NXXmlNode.h"

namespace SettingsValues {

namespace {

std::optional<std::string> textNamed(const NXXmlNode& parent, std::string_view name) {
    std::optional<std::string> text = parent.namedText(name);
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

}  // namespace

std::optional<int> integerNamed(const NXXmlNode& parent, std::string_view name) {
    const std::optional<std::string> text = textNamed(parent, name);
    if (!text)
        return std::nullopt;
    const long value = CXText::ParseLongC(text->c_str());
    // Where long has 64 bits, a plain cast would wrap: 3000000000 must end as 2147483647, not as a
    // negative number.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::optional<float> finiteFloatNamed(const NXXmlNode& parent, std::string_view name) {
    const std::optional<std::string> text = textNamed(parent, name);
    if (!text)
        return std::nullopt;
    const float value = static_cast<float>(CXText::ParseDoubleC(text->c_str()));
    // Tested after the narrowing, because 1e39 is finite as a double but infinite as a float.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace SettingsValues
