#pragma once
// The upload server: prepares the web root, runs the HTTP server with the
// upload connection, and relays the upload notifications to its delegate.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HTTPServer.h"
#include "platform/notifications/NotificationCenter.h"

namespace sharing::webimport {

class WebImportDelegate {
public:
    virtual ~WebImportDelegate() = default;
    virtual void visibleWebAddress(std::string const& address) = 0;
    virtual void transferredSuccessful(std::string const& path) = 0;
    virtual void transferStarts() {}
    virtual void transferProgress(float) {}
    virtual void transferEnds() {}
    virtual void serviceUnavailable(std::string const&) {}
    virtual void transferError(std::string const&) {}
};

class WebImport {
public:
    static constexpr std::uint16_t kPort = 8080;

    // Makes the web root and empties songs/ in it.
    WebImport();
    ~WebImport();
    WebImport(WebImport const&) = delete;
    WebImport& operator=(WebImport const&) = delete;

    // Shows the address only once the server listens; a failed start, or no
    // address to listen on, is told as transferError instead.
    bool start();
    void stop();

    void publicRootSyncResourceName(std::string const& name);
    void publicRootSyncPath(std::filesystem::path const& source);

    void transferStarts(platform::notifications::Notification const&);
    void transferEnds(platform::notifications::Notification const&);
    void transferProgress(platform::notifications::Notification const&);
    void transferredSuccessful(platform::notifications::Notification const&);
    void transferFailed(platform::notifications::Notification const&);

    WebImportDelegate* delegate() const { return mDelegate; }
    void setDelegate(WebImportDelegate* delegate) { mDelegate = delegate; }
    std::shared_ptr<platform::net::HTTPServer> const& httpServer() const { return mHttpServer; }
    std::string const& webRoot() const { return mWebRoot; }
    // 0 takes any free port (tests); the address then shows the one bound.
    void setPort(std::uint16_t port) { mPort = port; }

private:
    WebImportDelegate* mDelegate = nullptr;
    std::shared_ptr<platform::net::HTTPServer> mHttpServer;
    std::string mWebRoot;
    std::uint16_t mPort = kPort;
    std::vector<platform::notifications::NotificationCenter::Token> mObservers;
};

}  // namespace sharing::webimport
