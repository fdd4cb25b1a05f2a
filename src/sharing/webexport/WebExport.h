#pragma once
// Publishes one recording or sample (or a folder ending in "/") on the
// download server and tells its delegate the address to show.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runloop/RunLoop.h"
#include "sharing/webexport/FennHttpServer.h"

namespace sharing::webexport {

class WebExportDelegate {
public:
    virtual ~WebExportDelegate() = default;
    // The address text, or none when there is no address.
    virtual void visibleWebAddress(std::optional<std::string> const& address) = 0;
};

class WebExport {
public:
    static constexpr std::uint16_t kPort = 5555;

    WebExport() = default;
    ~WebExport();
    WebExport(WebExport const&) = delete;
    WebExport& operator=(WebExport const&) = delete;

    bool startPublishPath(std::string const& path);
    void stop();
    std::optional<std::string> publishingUrl() const;
    void doUrlReady();

    WebExportDelegate* delegate() const { return mDelegate; }
    void setDelegate(WebExportDelegate* delegate) { mDelegate = delegate; }
    std::shared_ptr<FennHttpServer> const& httpServer() const { return mHttpServer; }
    void setHttpServer(std::shared_ptr<FennHttpServer> server) { mHttpServer = std::move(server); }
    // 0 asks for any free port (tests); the address then shows the bound one.
    void setPort(std::uint16_t port) { mPort = port; }

private:
    std::shared_ptr<FennHttpServer> mHttpServer;
    WebExportDelegate* mDelegate = nullptr;
    std::shared_ptr<platform::runloop::Timer> mUrlReady;
    std::uint16_t mPort = kPort;
};

}  // namespace sharing::webexport
