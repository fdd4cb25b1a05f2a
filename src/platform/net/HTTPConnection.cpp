/*
 * Supplies the default behaviour of a connection: GET and HEAD, any body accepted and thrown away,
 * and files served from the document root. httpResponseForMethodURI maps the request path with
 * filePathForURI and answers with a file response, whose content type is set on construction.
 */
#include "platform/net/HTTPConnection.h"

#include <sys/stat.h>

namespace platform::net {

namespace {

std::string ContentTypeFor(std::filesystem::path const& path) {
    std::string const ext = path.extension().string();
    if (ext == ".html" || ext == ".htm")
        return "text/html; charset=utf-8";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".ico")
        return "image/x-icon";
    return "application/octet-stream";
}

}  // namespace

HTTPFileResponse::HTTPFileResponse(std::filesystem::path path) : mPath(std::move(path)) {
    // Reads the member, since the parameter has already been moved from.
    setContentType(ContentTypeFor(mPath));
}

HTTPDataResponse::HTTPDataResponse(std::vector<std::uint8_t> data, std::string contentType) : mData(std::move(data)) {
    setContentType(std::move(contentType));
}

bool HTTPConnection::supportsMethodAtPath(std::string const& method, std::string const&) {
    return method == "GET" || method == "HEAD";
}

bool HTTPConnection::prepareForBodyWithSize(std::uint64_t) { return true; }

void HTTPConnection::processBodyData(std::span<const std::uint8_t>) {}

std::filesystem::path HTTPConnection::filePathForURI(std::string const& path) const {
    if (path.empty() || path.front() != '/' || mDocumentRoot.empty())
        return {};
    std::filesystem::path result = mDocumentRoot;
    std::size_t at = 1;
    // "/a//b/" yields "a", "", "b" and "", giving root/a/b; "/" yields one empty part, giving the
    // root itself.
    while (at <= path.size()) {
        std::size_t const end = std::min(path.find('/', at), path.size());
        std::string const part = path.substr(at, end - at);
        // Just a whole ".." segment is refused, so "a..b" passes. A NUL would cut the path short
        // in stat.
        if (part == ".." || part.find('\0') != std::string::npos)
            return {};
        if (!part.empty() && part != ".")
            result /= part;
        at = end + 1;
    }
    return result;
}

std::unique_ptr<HTTPResponse> HTTPConnection::httpResponseForMethodURI(std::string const&, std::string const& path) {
    auto const file = filePathForURI(path);
    struct stat st {};
    // A directory, the root included, gives null and so the not-found reply.
    if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    return std::make_unique<HTTPFileResponse>(file);
}

}  // namespace platform::net
