/*
 * Converts between filesystem paths and file URLs byte by byte, and picks the extension out of a
 * URL. Escapes written in one direction are undone in the other, so an absolute path without NUL
 * bytes survives the round trip. The extension lookup tries the file URL decoder first and falls
 * back to a plain text search when that refuses the URL.
 */
#include "platform/export/FileUrl.h"

#include <cctype>

namespace platform::exporting {
namespace {

constexpr std::string_view kScheme = "file://";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string fileUrlFromPath(std::filesystem::path const& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url(kScheme);
    // Unsigned, because where char is signed a byte above 0x7F would be negative, which isalnum
    // must not be given and which would index kHex out of range. A space, 0x20, becomes "%20".
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::optional<std::filesystem::path> pathFromFileUrl(std::string const& url) {
    if (url.compare(0, kScheme.size(), kScheme) != 0 || url.size() <= kScheme.size() || url[kScheme.size()] != '/') {
        return std::nullopt;
    }
    std::string path;
    for (std::size_t i = kScheme.size(); i < url.size(); ++i) {
        char c = url[i];
        // Tested before decoding, so an escaped "%3F" stays part of the name.
        if (c == '?' || c == '#') {
            break;
        }
        if (c == '%') {
            int const high = i + 2 < url.size() ? hexValue(url[i + 1]) : -1;
            int const low = i + 2 < url.size() ? hexValue(url[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') {
            return std::nullopt;
        }
        path += c;
    }
    return std::filesystem::path(path);
}

std::string urlPathExtension(std::string const& url) {
    if (auto const file = pathFromFileUrl(url)) {
        std::string const extension = file->extension().string();
        return extension.empty() ? extension : extension.substr(1);
    }
    std::string path = url;
    if (auto const cut = path.find_first_of("?#"); cut != std::string::npos) {
        path.resize(cut);
    }
    auto const slash = path.rfind('/');
    auto const dot = path.rfind('.');
    // A dot in an earlier folder, at the very end, or opening the last component gives no
    // extension, so "/a.b/c" and "/.c" yield nothing.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size() ||
        (slash != std::string::npos && dot == slash + 1)) {
        return "";
    }
    return path.substr(dot + 1);
}

}  // namespace platform::exporting
