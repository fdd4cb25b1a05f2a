#pragma once
#include <cstdint>
#include <string>

namespace Pymo {

// A platform status as the audio library prints it: its four bytes in quotes
// when all are printable, else decimal when within +-199999, else hex.
std::string StatusText(std::int32_t status);

}  // namespace Pymo
