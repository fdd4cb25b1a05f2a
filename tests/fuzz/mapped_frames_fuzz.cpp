// The "<sample>.bin" frame file the knob caches keep in the user's Documents:
// whatever it says, a header it accepts never lets a frame reach past the file.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "widgets/images/UXMappedImages.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    auto const header = UXMappedImagesMatrix::readHeader(std::span<std::uint8_t const>(data, size));
    if (!header)
        return 0;
    std::int64_t const count = header->count;
    std::int64_t const last = std::int64_t(UXMappedImagesMatrix::kHeaderBytes) + (count - 1) * header->bytesPerFrame;
    if (count > 0 && last + std::int64_t(header->bytesPerRow) * header->height > std::int64_t(size))
        std::abort();
    if (std::int64_t(header->bytesPerRow) < 4 * std::int64_t(header->width))
        std::abort();
    return 0;
}
