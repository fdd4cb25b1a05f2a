#pragma once
// A stored file that did not parse whole is kept beside itself before the
// next save writes what was read over it, so nothing in it is lost.

#include <memory>
#include <string>

class NXXmlNode;

namespace SetAside {

// The stored file's tree (a root without children when there is no file);
// unparsed is set when there is a file that did not parse whole.
std::shared_ptr<NXXmlNode> parseStoredFile(const std::string& path, bool& unparsed);

inline constexpr int kAsideNames = 1000;

// Copies "<folder>/<stem>.<ext>" to "<folder>/<stem>-unparsed-<n>.<ext>" under
// the first free n up to kAsideNames. True when copied, or when there is no
// file any more; false when no copy could be made, and the caller then keeps
// the file rather than write over it.
bool copyAsideUnparsedFile(const std::string& path);

}  // namespace SetAside
