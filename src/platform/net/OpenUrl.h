#pragma once
// Opens a web page in the user's browser: xdg-open is started without a
// shell, with the address as its one argument, and reaped in the background.

#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// An http or https address (scheme in any case) without control characters.
bool IsWebAddress(std::string_view url);
// False, and nothing started, for any other address or when xdg-open
// cannot be started.
bool OpenUrl(std::string_view url);

// Starts a desktop helper program found on PATH (argv[0]) without a shell,
// each argument passed as it is, with none of our descriptors and no input.
// The child's pid, or -1; the caller reaps it.
int StartProgram(std::vector<std::string> argv);

}  // namespace platform::net
