#pragma once
// File URLs as the music library hands them out ("file:///Music/a%20b.mp3").

#include <filesystem>
#include <optional>
#include <string>

namespace platform::exporting {

// Percent-encodes everything but unreserved characters and "/".
std::string fileUrlFromPath(std::filesystem::path const& path);

// The path of a "file://" URL with an absolute path; none for another scheme,
// a host part, a bad escape or an embedded NUL.
std::optional<std::filesystem::path> pathFromFileUrl(std::string const& url);

// The extension of the URL's path, without the dot ("" when there is none).
std::string urlPathExtension(std::string const& url);

}  // namespace platform::exporting
