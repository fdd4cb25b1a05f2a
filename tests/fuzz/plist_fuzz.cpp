// Property lists: the defaults file and the lists the model keeps.
#include <cstdint>
#include <string_view>

#include "platform/defaults/Value.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::optional<platform::Value> const value = platform::FromPlist(bytes);
    if (!value)
        return 0;
    // Whatever is read can be written back and read again.
    platform::FromPlist(platform::ToPlistXml(*value));
    return 0;
}
