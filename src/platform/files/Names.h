#pragma once
// Checks on names that come from users or peers before they touch the disk.

#include <string_view>

namespace platform::files {

bool IsValidUtf8(std::string_view text);

enum class LeafNameError {
    None,
    Empty,
    TooLong,  // longer than a file name may be (255 bytes)
    InvalidUtf8,
    Separator,         // "/" or "\"
    ControlCharacter,  // NUL, other C0 and C1 controls, DEL
    DotName,           // ".", "..", or any leading "."
};

// One check for every user-typed or received name that becomes a file name.
LeafNameError CheckLeafName(std::string_view name);
inline bool IsValidLeafName(std::string_view name) { return CheckLeafName(name) == LeafNameError::None; }

}  // namespace platform::files
