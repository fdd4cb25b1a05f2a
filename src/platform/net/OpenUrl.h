#pragma once
// Opens a web page in the user's browser: xdg-open is started without a
// shell, with the address as its one argument, and reaped in the background.

#include <string_view>

namespace platform::net {

// An http or https address (scheme in any case) without control characters.
bool IsWebAddress(std::string_view url);
// False, and nothing started, for any other address or when xdg-open
// cannot be started.
bool OpenUrl(std::string_view url);

}  // namespace platform::net
