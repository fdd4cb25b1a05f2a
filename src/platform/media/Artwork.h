#pragma once
// The picture embedded in a song's file, read on demand with TagLib: the
// index keeps no pictures, so a list of songs costs no image bytes.

#include <cstdint>
#include <vector>

#include "platform/media/MediaItem.h"

namespace platform::media {

// The encoded bytes (PNG, JPEG, ...) of the item's first embedded picture,
// the front cover when the file marks one; empty when it has none or its
// file cannot be read.
std::vector<std::uint8_t> artworkOfItem(MediaItem const& item);

}  // namespace platform::media
