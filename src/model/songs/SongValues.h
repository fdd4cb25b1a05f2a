#pragma once
// Reading the numbers of a song record's elements, and the names its files
// may have in the songs folder.

#include <string_view>

class NXXmlNode;

namespace songs {

// The child's text as a number in the C locale; 0 when missing or not a number.
float floatValue(const NXXmlNode& node, std::string_view name);
long integerValue(const NXXmlNode& node, std::string_view name);

// Identifiers become file names, so only 1 to 20 decimal digits (a 64-bit
// persistent identifier) are ever accepted.
bool isSongIdentifier(std::string_view identifier);

// A record, waveform or beat file ("<identifier>.s", ".w", ".b") or the tempo cache.
bool isSongsDataFileName(std::string_view name);

inline constexpr std::string_view kTempoCacheName = "songsBpm.plist";

}  // namespace songs
