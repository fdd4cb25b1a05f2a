#pragma once
// Reading one value of "settings.xml": the text of the first child of that
// name, when it is there and not empty, read as its leading number in the C
// locale ("12abc" is 12, "abc" is 0).

#include <optional>
#include <string_view>

class NXXmlNode;

namespace SettingsValues {

// Beyond the range of int saturates.
std::optional<int> integerNamed(const NXXmlNode& parent, std::string_view name);
// A value that is not finite ("nan", "inf", or beyond float) gives none: it
// would reach the gain stages.
std::optional<float> finiteFloatNamed(const NXXmlNode& parent, std::string_view name);

}  // namespace SettingsValues
