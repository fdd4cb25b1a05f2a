/*
 * Loads a database's XML file and saves it again without losing content that could not be read.
 * parse sets the unparsed flag, the caller keeps it, and write acts on it by copying the old file
 * aside before replacing it. The same flag variable must therefore reach both calls.
 */
#include "foundation/paths/StoredFile.h"

#include "foundation/text/CNumbers.h"
#include "foundation/xml/NXXmlNode.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/Rename.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace StoredFile {

std::shared_ptr<NXXmlNode> parse(const std::string& path, bool& unparsed) {
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    NXXmlParseError error;
    auto root = NXXmlNode::parseText(text, &error);
    // Empty text, from a missing or empty file, is no failure: there is nothing to preserve.
    unparsed = !text.empty() && error.failed;
    return root;
}

bool write(const std::string& path, std::string_view text, bool& unparsed) {
    if (unparsed) {
        if (!copyAsideUnparsedFile(path))
            return false;
        // Cleared as soon as the copy exists, so later saves make no further copies, even if the
        // write below fails.
        unparsed = false;
    }
    return platform::files::WriteFileAtomically(path, text);
}

bool copyAsideUnparsedFile(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string stem = file.stem().string();
    const std::string extension = file.extension().string();
    for (int n = 1; n <= kAsideNames; ++n) {
        std::error_code error;
        const auto aside = file.parent_path() / CXText::FormatC("%s-unparsed-%d%s", stem.c_str(), n, extension.c_str());
        if (platform::files::CopyNoReplace(file, aside, error) || error == std::errc::no_such_file_or_directory)
            return true;
        // Only a taken name leads to the next number; another error would most likely repeat for
        // each of them.
        if (error != std::errc::file_exists)
            return false;
    }
    return false;
}

}  // namespace StoredFile
