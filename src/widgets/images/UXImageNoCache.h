#pragma once
// Resource images loaded afresh on every call, at scale 1.

#include "platform/ui/Image.h"

#include <memory>
#include <string_view>

namespace UXImageNoCache {

// A file of the resources' images folder or of the resources folder, by its
// name with extension; null when it is missing, not an image or not a leaf name.
std::shared_ptr<platform::ui::Image> imageNamedNoCache(std::string_view fileName);

}  // namespace UXImageNoCache
