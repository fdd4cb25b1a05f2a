/*
 * Reads a stored XML file, noting whether it parsed whole, and can copy such a file to a numbered
 * name beside it. The caller carries the flag from the first step to the second.
 */
#include "foundation/paths/SetAside.h"

#include "foundation/text/CNumbers.h"
#include "foundation/xml/NXXmlNode.h"
#include "platform/files/Rename.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace SetAside {

std::shared_ptr<NXXmlNode> parseStoredFile(const std::string& path, bool& unparsed) {
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    NXXmlParseError error;
    auto root = NXXmlNode::parseText(text, &error);
    // A missing or empty file gives empty text and does not count as unparsed.
    unparsed = !text.empty() && error.failed;
    return root;
}

bool copyAsideUnparsedFile(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string stem = file.stem().string();
    const std::string extension = file.extension().string();
    for (int n = 1; n <= kAsideNames; ++n) {
        std::error_code error;
        const auto aside = file.parent_path() / CXText::FormatC("%s-unparsed-%d%s", stem.c_str(), n, extension.c_str());
        // "songs.xml" is copied to "songs-unparsed-1.xml". A source that is gone leaves nothing to
        // keep, hence true.
        if (platform::files::CopyNoReplace(file, aside, error) || error == std::errc::no_such_file_or_directory)
            return true;
        // Only a taken name is worth another number.
        if (error != std::errc::file_exists)
            return false;
    }
    return false;
}

}  // namespace SetAside
