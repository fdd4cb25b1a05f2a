#pragma once
// What the HTTP server asks of the program for each connection: which
// methods it takes, the request body as it arrives, and the response. One
// object per connection, made by the server's connection factory; requests
// on a kept-alive connection reach the same object one after the other.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::net {

class HTTPResponse {
public:
    virtual ~HTTPResponse() = default;
    int status() const { return mStatus; }
    void setStatus(int status) { mStatus = status; }
    std::string const& contentType() const { return mContentType; }
    void setContentType(std::string type) { mContentType = std::move(type); }

private:
    int mStatus = 200;
    std::string mContentType;
};

// Sends a regular file; a path that is no longer one gets the not-found reply.
class HTTPFileResponse final : public HTTPResponse {
public:
    // The content type follows the extension (html, gif, ico; else bytes).
    explicit HTTPFileResponse(std::filesystem::path path);
    std::filesystem::path const& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

class HTTPDataResponse final : public HTTPResponse {
public:
    explicit HTTPDataResponse(std::vector<std::uint8_t> data, std::string contentType = "text/html; charset=utf-8");
    std::vector<std::uint8_t> const& data() const { return mData; }

private:
    std::vector<std::uint8_t> mData;
};

class HTTPConnection {
public:
    virtual ~HTTPConnection() = default;

    // GET and HEAD at every path.
    virtual bool supportsMethodAtPath(std::string const& method, std::string const& path);
    // A body of size bytes follows (size > 0). False refuses it: the peer
    // gets 413 and none of the body is read.
    virtual bool prepareForBodyWithSize(std::uint64_t size);
    // The next piece of the body; requestContentLengthReceived() already
    // counts it.
    virtual void processBodyData(std::span<const std::uint8_t> piece);
    // Asked once the whole body has arrived (at once for a request without
    // one). None: the server sends its not-found reply. By default the file
    // the path names under the document root.
    virtual std::unique_ptr<HTTPResponse> httpResponseForMethodURI(std::string const& method, std::string const& path);
    // The request ended before its response was asked for: the peer left,
    // stalled past the idle limit, or the server stopped.
    virtual void requestDidNotComplete() {}

    std::uint64_t requestContentLength() const { return mContentLength; }
    std::uint64_t requestContentLengthReceived() const { return mReceived; }
    std::filesystem::path const& documentRoot() const { return mDocumentRoot; }
    // The document root and the request path (already percent-decoded), or
    // empty when the path is not absolute or climbs with "..".
    std::filesystem::path filePathForURI(std::string const& path) const;

private:
    friend class HTTPServer;
    std::filesystem::path mDocumentRoot;
    std::uint64_t mContentLength = 0;
    std::uint64_t mReceived = 0;
};

}  // namespace platform::net
