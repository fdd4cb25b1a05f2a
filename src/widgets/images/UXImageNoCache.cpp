/*
 * Reads an image from disk by bare file name, trying the images folder before the resources folder
 * itself.
 */
#include "widgets/images/UXImageNoCache.h"

#include "platform/files/Folders.h"

#include <string>

namespace UXImageNoCache {

std::shared_ptr<platform::ui::Image> imageNamedNoCache(std::string_view fileName) {
    std::string leaf(fileName);
    // Refuses names that would not denote an entry directly inside the folder.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
        leaf.find('\0') != std::string::npos)
        return nullptr;
    auto root = platform::files::DesktopFolders().resources;
    for (auto const& folder : {root / "images", root})
        if (auto image = platform::ui::Image::withContentsOfFile(folder / leaf))
            return image;
    return nullptr;
}

}  // namespace UXImageNoCache
