#pragma once
// A database's one stored XML file. A file that did not parse whole is kept
// beside itself before the next save writes what was read over it, so
// nothing in it is lost.

#include <memory>
#include <string>
#include <string_view>

class NXXmlNode;

namespace StoredFile {

inline constexpr int kAsideNames = 1000;

// The file's tree (a root without children when there is no file); unparsed
// is set when there is a file that did not parse whole.
std::shared_ptr<NXXmlNode> parse(const std::string& path, bool& unparsed);

// Writes the text whole and atomically; while unparsed, the old file is first
// copied aside (and unparsed cleared). False when nothing was written: no
// copy aside could be made, so the old file stays, or the write failed.
bool write(const std::string& path, std::string_view text, bool& unparsed);

// Copies "<folder>/<stem>.<ext>" to "<folder>/<stem>-unparsed-<n>.<ext>" under
// the first free n up to kAsideNames. True when copied, or when there is no
// file any more.
bool copyAsideUnparsedFile(const std::string& path);

}  // namespace StoredFile
