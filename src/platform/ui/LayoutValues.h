#pragma once
// Values of layout attributes, read in the C locale. Each throws
// std::invalid_argument for text that is not wholly such a value.

#include "platform/ui/Types.h"

#include <string_view>

namespace platform::ui::layout_values {

float parseFloat(std::string_view s);
int parseInt(std::string_view s);
bool parseBool(std::string_view s);                    // "true"/"false", "YES"/"NO", "1"/"0"
Point parsePoint(std::string_view s);                  // "x y"
Size parseSize(std::string_view s);                    // "w h"
Rect parseRect(std::string_view s);                    // "x y w h"
EdgeInsets parseInsets(std::string_view s);            // "top left bottom right"
Color parseColor(std::string_view s);                  // "r g b [a]", components 0..1
TextAlignment parseTextAlignment(std::string_view s);  // "left", "center", "right"

}  // namespace platform::ui::layout_values
