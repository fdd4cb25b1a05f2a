#pragma once
// How the library prints a failed reader call's status.

#include <cstdint>
#include <string>

namespace Pymo {

// The four bytes between single quotes when all are printable, else decimal
// when within +-199999, else hexadecimal.
std::string StatusText(std::int32_t status);

}  // namespace Pymo
